/*
 * Turns a guest's fields into the block status the journal records and classifies a change by
 * comparing two such statuses. It also computes the encoded index under which the journal and the
 * server address a guest.
 */
#include "audit/journal_guest.h"

#include "blocks/block_entry.h"
#include "core/clock.h"
#include "core/cp1252.h"
#include "records/record_status.h"

namespace korvalo::journal {

namespace {

QString kindName(int kind) {
    switch (kind) {
    case int(BlockKind::HouseBanBranch):
        return QStringLiteral("Hausverbot Filiale");
    case int(BlockKind::HouseBanAll):
        return QStringLiteral("Generelles Hausverbot");
    case int(BlockKind::SelfExclusion):
        return QStringLiteral("Selbstsperre");
    case int(BlockKind::ThirdPartyExclusion):
        return QStringLiteral("Fremdsperre");
    case int(BlockKind::PlayPause):
        return QStringLiteral("Spielpause");
    default:
        return QStringLiteral("Sperre");
    }
}

} // namespace

BlockStatus blockStatusOf(const GuestRecord& fields) {
    BlockStatus result;
    const RecordStatus status = RecordStatus::parse(fields[FieldStatus]);
    const std::optional<int> kind = status.readableKind();
    // For an unreadable status, an empty field means no block. Any other text becomes the default
    // kind "Sperre" (the name for -1), with the raw text as reason.
    if (!kind) {
        if (fields[FieldStatus].isEmpty())
            return result;
        result.kind = kindName(-1);
        result.reason = fields[FieldStatus];
        return result;
    }
    if (*kind == int(BlockKind::None))
        return result;
    result.kind = kindName(*kind);
    // The end date is read only when the status has at least four parts.
    if (status.partCount >= 4)
        result.end = parseDate(status.end);
    result.reason = blockentry::shownReason(fields[FieldBlockReason]).trimmed();
    return result;
}

BlockStatus blockStatusOf(const DecodedGuest& guest) {
    if (guest.isNull())
        return {};
    GuestRecord fields = guest.record();
    // Works on a copy, unescaped so that the field overload sees letters instead of tokens.
    Unescape_Fields(fields);
    return blockStatusOf(fields);
}

Action changeAction(const BlockStatus& before, const BlockStatus& after) {
    // "Spielpause" followed by "Selbstsperre" is a block entry. A block followed by none is a
    // lift. None followed by none, or an unchanged block, is a plain change.
    if (!after.kind.isEmpty() && after != before)
        return Action::BlockEntry;
    if (!before.kind.isEmpty() && after.kind.isEmpty())
        return Action::BlockLift;
    return Action::Change;
}

QString encodedIndexOf(QStringView indexNumber, QStringView accountId) {
    GuestRecord fields;
    fields[FieldIndex] = indexNumber.toString();
    Escape_Fields(fields);
    return encodeFieldCodes(
        Scramble_Field(FieldIndex, toCp1252(fields[FieldIndex]), accountKeyDigit(accountId)));
}

} // namespace korvalo::journal
