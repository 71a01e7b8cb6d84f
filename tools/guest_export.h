#pragma once

#include "core/clock.h"
#include "core/key_digit_source.h"

#include <QByteArrayView>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace korvalo::tool {

// The column captions of an exported guest table, in field order.
const QStringList& guestFieldCaptions();

struct DecodeResult {
    QString csv; // header row and one row per readable record line
    int rows = 0;
    QList<int> unreadableLines; // line numbers (from 1) of lines that are no record
};

// A branch's guest data file (Windows-1252 record lines) as CSV. Every field is
// given as Unescape_Fields leaves it. Empty lines are skipped without counting.
DecodeResult decodeGuestData(QByteArrayView data, QStringView accountId);

struct EncodeResult {
    QString lines; // one record line per row, each ending with CR LF
    int rows = 0;
    QString error; // empty on success; nothing is produced then
    QStringList warnings;
    bool ok() const { return error.isEmpty(); }
};

// CSV with the header row of guestFieldCaptions() back to record lines: every row is
// escaped and encoded as storing a record does. An empty status becomes today's
// status for branchKey; an empty index number is made from the escaped fields.
EncodeResult encodeGuestCsv(QStringView csvText, QStringView accountId, QStringView branchKey,
                            const QDate& today, KeyDigitSource& keys);

// The length of the request target (path and query) with which the console stores
// recordLine; beyond kMaxRequestTargetBytes the data server refuses it.
qsizetype uploadTargetBytes(QStringView accountId, QStringView branchKey, QStringView recordLine);

// Error text, or empty when the value can be used.
QString checkBranchKey(QStringView key);
QString checkAccountId(QStringView accountId);

// 92 to 99, nothing otherwise.
std::optional<int> parseSettingCode(QStringView text);

// The value of a setting code text; nothing when the text is no setting code text
// (codes are numbers from 0 to 255 each followed by "-", the first one a key digit).
std::optional<QString> decodeSettingText(int settingCode, QStringView text);

// The characters of text that Windows-1252 cannot hold once the tokens are applied;
// they are stored as "?".
QString unstorableCharacters(QStringView text);

} // namespace korvalo::tool
