#pragma once

#include <QDate>
#include <QString>
#include <QStringView>

#include <optional>

namespace korvalo {

// The six kinds of company-internal block, part 2 of the status field.
enum class BlockKind : int {
    None = 0,
    HouseBanBranch = 1,
    HouseBanAll = 2,
    SelfExclusion = 3,
    ThirdPartyExclusion = 4,
    PlayPause = 5,
};

// Field 15 of a guest: registration date;BranchKey;kind[;end].
struct RecordStatus {
    QString registered;
    QString branchKey;
    QString kindText;
    QString end; // "" when absent, "-" for a block without end
    int partCount = 0;

    static RecordStatus parse(QStringView status);
    // The leading number of part 2, 0 when there is none.
    int kind() const;
    // The kind when the console can read it: at least three parts, and part 2 starts
    // with a number from 0 to 5. Nothing otherwise; such a record is never taken
    // for an unblocked one.
    std::optional<int> readableKind() const;
};

// Block test of the lists: kind not 0 and not expired. A block has expired when the
// status has four parts and part 3 is exactly 10 characters, a valid date and
// earlier than today (the end date itself still counts). A status the console cannot
// read (fewer than three parts, a kind part that starts with no number) counts as a
// block, as in the admission check; a kind outside 0 to 5 is a block too.
bool isBlockInForce(QStringView status, const QDate& today);

} // namespace korvalo
