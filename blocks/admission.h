#pragma once

#include <QDate>
#include <QString>
#include <QStringView>

#include <optional>

namespace korvalo {

// The two big labels of the admission check.
inline const QString kTextOk = QStringLiteral(
    "Der Spieler ist nicht in der Sperr-Datenbank gefunden worden und darf am Spiel teilnehmen.");
inline const QString kTextNoGeneric =
    QStringLiteral("Der Spieler ist gesperrt ! Er darf nicht am Spiel teilnehmen.");
// meldung while the check runs.
inline const QString kCheckingBlocks = QString::fromUtf8("Moment bitte. Sperrdatei wird überprüft.");

// The TextNO caption of a block kind 1 to 5; nothing for any other kind.
std::optional<QString> blockKindMessage(int kind);

// What the window shows after the check of the loaded guest.
struct AdmissionCheck {
    bool admitted = false; // TextOK when true, TextNO otherwise
    QString caption;       // the caption of the label shown
    // Sperrgrund: the stored reason with its blanks back, when it has 3 characters
    // or more and the guest is blocked; otherwise the box keeps its text.
    std::optional<QString> reasonBox;
    bool untickIndefinite = false; // Dsperre unticked (a stored end date); otherwise it keeps its state
    QDate pickerDate;              // DDatum: the stored end date, else today plus 12 months
    // A block whose end date has passed: the caption stays, and a line of its own
    // under it says that the block holds until it is lifted ("Das Sperrende <Tag> ist
    // überschritten. Die Sperre gilt, bis sie aufgehoben wird.").
    QString expiredNote;
};

// Check_Admission on field 14 (block reason, "123" for each blank) and field 15
// (status) of the loaded guest.
//
// Kind 0 admits; kinds 1 to 5 show their text, then " Sperre bis " and the end when
// it has at least 8 characters, then " - Grund: " and the reason when it has at least
// 3 characters. The end is shown as stored, also when it has passed.
//
// A status the console cannot read - fewer than three parts, a kind part that does
// not start with a number, or a kind outside 0 to 5 - never admits: the guest is
// shown as blocked with the generic caption (plus end and reason as above). The
// console writes only kinds 0 to 5 with at least three parts, so such a record comes
// from elsewhere or is damaged, and a guest whose block cannot be read must not be
// let in. The block lists treat these records the same way (isBlockInForce).
AdmissionCheck Check_Admission(QStringView reasonField, QStringView statusField, const QDate& today);

} // namespace korvalo
