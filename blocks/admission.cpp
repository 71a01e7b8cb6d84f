#include "blocks/admission.h"

#include "blocks/block_entry.h"
#include "core/clock.h"
#include "records/record_status.h"

namespace korvalo {

std::optional<QString> blockKindMessage(int kind) {
    switch (kind) {
    case int(BlockKind::HouseBanBranch):
    case int(BlockKind::HouseBanAll):
        // The head office reports a ban for the registering branch like one for all.
        return QStringLiteral("Der Gast hat Hausverbot - Einlass nicht gestatten !");
    case int(BlockKind::SelfExclusion):
        return QStringLiteral("Der Gast hat sich sperren lassen - Einlass nicht gestatten !");
    case int(BlockKind::ThirdPartyExclusion):
        return QStringLiteral("Der Gast wurde Fremd gesperrt - Einlass nicht gestatten !");
    case int(BlockKind::PlayPause):
        return QStringLiteral("Der Gast hat eine Spielpause ausgesprochen - Einlass nicht gestatten !");
    default:
        return std::nullopt;
    }
}

AdmissionCheck Check_Admission(QStringView reasonField, QStringView statusField, const QDate& today) {
    AdmissionCheck check;
    check.pickerDate = today.addMonths(12);

    const RecordStatus status = RecordStatus::parse(statusField);
    const std::optional<int> kind = status.readableKind();
    if (kind && *kind == int(BlockKind::None)) {
        check.admitted = true;
        check.caption = kTextOk;
        return check;
    }

    check.caption = (kind ? blockKindMessage(*kind) : std::nullopt).value_or(kTextNoGeneric);
    if (status.partCount >= 4 && status.end.size() >= 8) {
        check.caption += QStringLiteral(" Sperre bis ") + status.end;
        check.untickIndefinite = true;
        const QDate end = parseDate(status.end);
        if (end.isValid())
            check.pickerDate = end;
        // The block lists drop such a guest the day after the end; the verdict keeps
        // its caption (the block holds until it is lifted) and says what that means.
        if (end.isValid() && end < today)
            check.expiredNote = QStringLiteral("Das Sperrende %1 ist überschritten. Die Sperre gilt, bis sie "
                                               "aufgehoben wird.")
                                    .arg(formatDate(end));
    }
    if (reasonField.size() >= 3) {
        const QString reason = blockentry::shownReason(reasonField);
        check.caption += QStringLiteral(" - Grund: ") + reason;
        check.reasonBox = reason;
    }
    return check;
}

} // namespace korvalo
