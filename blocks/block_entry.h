#pragma once

#include "records/codec.h"
#include "records/record_status.h"

#include <QDate>
#include <QString>
#include <QStringView>

#include <optional>
#include <span>

namespace korvalo::blockentry {

// ---- Texts of the block panel Sperren ----------------------------------------------

inline const QString kPanelTitle = QStringLiteral("Hausverbot - Spielersperre");
inline const QString kKindFrame = QStringLiteral("Art der Sperre");
inline const QString kDurationFrame = QStringLiteral("Dauer der internen Sperre / Spielpause");
// Caption of Dsperre; the date picker DDatum stands after "bis".
inline const QString kUnlimitedCaption = QStringLiteral("unbestimmt                  bis");
inline const QString kReasonFrame = QStringLiteral("Grund der internen Sperre");
inline const QString kNote =
    QStringLiteral("Eine evtl. vorhandene Sperre in der Landes-Sperrdatei wird nicht aufgehoben. Aufhebung "
                   "gilt nur für Firemeninterne-Sperrungen.");
inline const QString kOpenCaption = QStringLiteral("Sperren");           // sperr_butt
inline const QString kEnterCaption = QStringLiteral("Sperre eintragen"); // Command2
inline const QString kOasisCaption = QStringLiteral("Sperre in OASIS eintragen");

// The reason box after choosing the play pause.
inline const QString kPlayPauseReason = QStringLiteral("Spielpause - selbst ausgesprochen - ");
inline const QString kPlayPauseUntil = QStringLiteral("Spielpause - selbst ausgesprochen - bis ");

// Chip-card deletion (button chip_save, index 1).
inline const QString kChipDeleteButton = QStringLiteral("chip_save_1");
inline const QString kChipDeleteQuestion =
    QStringLiteral("Chipkarte wirklich löschen ? Bitte noch einmal auf löschen klicken.");

// The reason box takes at most 65 characters; blanks are stored as "123".
constexpr int kReasonMaxLength = 65;
inline const QString kStoredBlank = QStringLiteral("123");

// ---- Options ----------------------------------------------------------------------

struct BlockOption {
    BlockKind kind;
    QString objectName; // Option5, Option1, ... Option6
    QString caption;
};
// The six options in screen order from the top ("keine Sperre" first).
std::span<const BlockOption> blockOptions();
const BlockOption& optionOf(BlockKind kind);

// ---- Panel state ------------------------------------------------------------------

struct BlockPanel {
    BlockKind option = BlockKind::None; // the selected option
    bool unlimited = true;              // Dsperre ticked: no end
    QDate endDate;                      // DDatum
    QString reason;                     // Sperrgrund

    // Ticked "unbestimmt" disables the picker and shrinks it to its button.
    bool datePickerEnabled() const { return !unlimited; }
};

// Selecting an option (by the user or in code) with its side effects: the third-party
// exclusion ticks "unbestimmt" and empties the reason; the play pause writes its
// reason text.
void selectOption(BlockPanel& panel, BlockKind kind);
// Ticking or unticking "unbestimmt" leaves the reason as it is.
void setUnlimited(BlockPanel& panel, bool unlimited);
// The picker's date changed, or the picker was clicked (same date): the play pause
// rewrites its reason.
void changeEndDate(BlockPanel& panel, const QDate& date);
// Text typed into the reason box, cut to its 65 characters; a longer stored reason is
// kept whole and may be shortened, but it does not grow.
void typeReason(BlockPanel& panel, QStringView text);

// Loading a guest (Sperrgrund) and its admission check (Dsperre, DDatum) fill the
// panel's fields directly; they are kept between openings.

// The option chosen on opening the panel: the block kind of the status; any
// other value gives "keine Sperre".
BlockKind openingOption(QStringView status);
// Opening the panel (sperr_butt): "keine Sperre", then the guest's option, both with
// their side effects. The duration and the reason are not reset otherwise.
void Open_Panel(BlockPanel& panel, QStringView status);

// ---- Entering the block -------------------------------------------------------------

// Registration date and branch of the status, the kind, then "-" or the end date.
// Further parts are dropped; missing parts are taken as empty.
QString newStatus(QStringView status, BlockKind kind, bool unlimited, const QDate& end);
// The reason as stored (blanks as "123") and as shown: field 14 as the editor holds it
// back to the text the operator typed.
QString storedReason(QStringView reasonBox);
QString shownReason(QStringView field);

// Enter_Block (Command2): the open record with the new status (field 15) and reason
// (field 14). "keine Sperre" empties the reason box. A Dokument selector at position
// 0 is put to 5 ("- Unbekannt -") so that the change action takes the record. The
// window then runs the change action with the returned record and closes the panel.
GuestRecord Enter_Block(const GuestRecord& open, BlockPanel& panel, int& documentIndex);

// ---- Chip-card deletion -----------------------------------------------------------

// The delete button asks first; it deletes only when clicked again while meldung
// still shows the question. Any other status text in between makes it ask again.
enum class ChipClick {
    Ask,    // meldung := kChipDeleteQuestion
    Delete, // field 13 := empty, then the change action
};
ChipClick chipDeleteClicked(QStringView meldung);
// The open record without its chip card.
GuestRecord withoutChipCard(const GuestRecord& open);

} // namespace korvalo::blockentry
