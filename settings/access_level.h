#pragma once

#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>

namespace korvalo {

enum class AccessLevel {
    Full,          // PWD1 or the service code
    DataAndBlocks, // PWD2
    BlocksOnly,    // PWD3
};

struct ConsolePasswords {
    QString full;   // PWD1
    QString data;   // PWD2
    QString blocks; // PWD3
};

// The level an entered password grants, compared exactly and case-sensitively;
// nothing when the console must end (empty or unknown entry). When the entry equals
// several passwords the more restricted level wins. isServiceCode is asked only for
// an entry that equals none of the three passwords.
std::optional<AccessLevel> accessLevelFor(QStringView entered, const ConsolePasswords& passwords,
                                          const std::function<bool(QStringView)>& isServiceCode);

// objectNames of the main window's buttons that stay disabled at a level.
QStringList disabledControls(AccessLevel level);

// The level as the operator reads it ("Vollzugriff", ...): in the status line and in
// the change journal.
QString accessLevelName(AccessLevel level);

} // namespace korvalo
