#pragma once

#include <QDate>
#include <QString>
#include <QStringView>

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
};

// Block test of the lists: kind not 0 and not expired. A block has expired when the
// status has four parts and part 3 is exactly 10 characters, a valid date and
// earlier than today (the end date itself still counts).
bool isBlockInForce(QStringView status, const QDate& today);

} // namespace korvalo
