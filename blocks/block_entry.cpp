/*
 * Models the block panel as plain state and turns it into a changed guest record. A BlockPanel is
 * first seeded from the stored status by Open_Panel, then updated by selectOption, setUnlimited,
 * changeEndDate and typeReason as the operator works. Enter_Block copies the open record and
 * writes the new status and reason into it. The status keeps only its first two parts, and the
 * reason is stored with each blank as "123". shownReason reverses that storage, and chip-card
 * deletion is a two-click test against the status text.
 */
#include "blocks/block_entry.h"

#include "core/clock.h"
#include "records/editor_rules.h"
#include "records/token_table.h"

#include <QList>

#include <array>

namespace korvalo::blockentry {

namespace {

const std::array<BlockOption, 6>& options() {
    static const std::array<BlockOption, 6> table = {{
        {BlockKind::None, QStringLiteral("Option5"), QStringLiteral("keine Sperre")},
        {BlockKind::HouseBanBranch, QStringLiteral("Option1"),
         QStringLiteral("Hausverbot nur für die Filiale wo registriert")},
        {BlockKind::HouseBanAll, QStringLiteral("Option2"),
         QStringLiteral("Generelles Hausverbot in allen Filialen")},
        {BlockKind::SelfExclusion, QStringLiteral("Option3"), QStringLiteral("Selbstsperre - Firmen Intern")},
        {BlockKind::ThirdPartyExclusion, QStringLiteral("Option4"),
         QStringLiteral("Fremdsperre - Firmen Intern")},
        {BlockKind::PlayPause, QStringLiteral("Option6"),
         QStringLiteral("Spielpause - selbst ausgesprochen")},
    }};
    return table;
}

QString playPauseUntil(const QDate& date) {
    return kPlayPauseUntil + formatDate(date);
}

} // namespace

std::span<const BlockOption> blockOptions() {
    return options();
}

const BlockOption& optionOf(BlockKind kind) {
    for (const BlockOption& o : options()) {
        if (o.kind == kind)
            return o;
    }
    // A kind not in the table falls back to the first entry, "keine Sperre".
    return options().front();
}

// ---- Panel state ------------------------------------------------------------------

void selectOption(BlockPanel& panel, BlockKind kind) {
    panel.option = kind;
    // Options other than the third-party exclusion and the play pause change only the selected
    // kind and leave the tick, date and reason as they are.
    if (kind == BlockKind::ThirdPartyExclusion) {
        setUnlimited(panel, true);
        panel.reason.clear();
    } else if (kind == BlockKind::PlayPause) {
        panel.reason.clear();
        // The text follows the tick as it stands at selection; setUnlimited does not rewrite it
        // later, but changeEndDate does.
        panel.reason = panel.unlimited ? kPlayPauseReason : playPauseUntil(panel.endDate);
    }
}

void setUnlimited(BlockPanel& panel, bool unlimited) {
    panel.unlimited = unlimited;
}

void changeEndDate(BlockPanel& panel, const QDate& date) {
    panel.endDate = date;
    if (panel.option == BlockKind::PlayPause)
        panel.reason = playPauseUntil(date);
}

// Example: with a stored 80-character reason, 79 typed characters are kept and 81 are ignored.
// With a 60-character reason, 70 typed characters are cut to 65.
void typeReason(BlockPanel& panel, QStringView text) {
    // The limit holds for typing only: a longer stored reason stays whole while the
    // operator shortens it or leaves it alone, and it does not grow.
    if (text.size() <= kReasonMaxLength || text.size() <= panel.reason.size())
        panel.reason = text.toString();
    else if (panel.reason.size() <= kReasonMaxLength)
        panel.reason = text.first(kReasonMaxLength).toString();
}

BlockKind openingOption(QStringView status) {
    // Only kinds 1 to 5 open their option; 0, an unreadable kind or a larger one opens "keine
    // Sperre".
    const int kind = RecordStatus::parse(status).kind();
    if (kind >= int(BlockKind::HouseBanBranch) && kind <= int(BlockKind::PlayPause))
        return BlockKind(kind);
    return BlockKind::None;
}

void Open_Panel(BlockPanel& panel, QStringView status) {
    selectOption(panel, BlockKind::None);
    // The second selection applies the stored kind's side effects, so a stored play pause rewrites
    // the reason from the current tick and date.
    selectOption(panel, openingOption(status));
}

// ---- Entering the block -------------------------------------------------------------

QString newStatus(QStringView status, BlockKind kind, bool unlimited, const QDate& end) {
    // Example: "01.02.2020;K1;3;15.03.2025" with kind 4 and the tick set gives
    // "01.02.2020;K1;4;-". An empty status gives ";;4;-".
    const QList<QStringView> parts = status.split(u';');
    const QStringView registered = parts.value(0);
    const QStringView branch = parts.value(1);
    QString result = registered.toString() + u';' + branch.toString() + u';' + QString::number(int(kind));
    // A picker without a date gives a block without end rather than no end part.
    if (unlimited || !end.isValid())
        result += QStringLiteral(";-");
    else
        result += u';' + formatDate(end);
    return result;
}

QString storedReason(QStringView reasonBox) {
    return reasonBox.toString().replace(u' ', kStoredBlank);
}

QString shownReason(QStringView field) {
    // Back to the stored text (tokens, a blank as "123"), then each stored blank back
    // to a blank before the tokens become letters: "Herr123Kaya" holds no token "rr1".
    const QString stored = escapeTokens(field);
    QString shown;
    shown.reserve(stored.size());
    // The split runs on the escaped text, so a "123" produced by token escaping also counts as a
    // blank.
    const QList<QStringView> pieces = QStringView(stored).split(kStoredBlank);
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            shown += u' ';
        shown += decodeTokens(pieces.at(i), TokenRows::All);
    }
    return shown;
}

GuestRecord Enter_Block(const GuestRecord& open, BlockPanel& panel, int& documentIndex) {
    GuestRecord record = open;
    // Clearing the panel's reason also empties the stored field 14 and leaves the box empty
    // afterwards.
    if (panel.option == BlockKind::None)
        panel.reason.clear();
    record[FieldStatus] = newStatus(open[FieldStatus], panel.option, panel.unlimited, panel.endDate);
    record[FieldBlockReason] = storedReason(panel.reason);
    if (documentIndex == editor::kDocumentChoose)
        documentIndex = editor::kDocumentUnknown;
    return record;
}

// ---- Chip-card deletion -----------------------------------------------------------

ChipClick chipDeleteClicked(QStringView meldung) {
    // Only an exact match with the question deletes, so a status text changed by anything else
    // makes the button ask again.
    return meldung == kChipDeleteQuestion ? ChipClick::Delete : ChipClick::Ask;
}

GuestRecord withoutChipCard(const GuestRecord& open) {
    GuestRecord record = open;
    record[FieldChipCard].clear();
    return record;
}

} // namespace korvalo::blockentry
