#pragma once

#include "records/codec.h"
#include "records/guest_list.h"
#include "records/search_texts.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <optional>

namespace korvalo::editor {

// ---- Texts of the record editor -------------------------------------------------

// Status line (meldung).
inline const QString kPostcodeCheck = QStringLiteral("Bitte PLZ überprüfen.");
inline const QString kBirthDateCheck =
    QStringLiteral("Bitte Geburtsdatum überprüfen. Format DD.MM.YYYY - Beispiel - 01.06.1980");
inline const QString kBirthDateInFuture = QStringLiteral("Das Geburtsdatum liegt in der Zukunft !?!");
inline const QString kUnder18 = QStringLiteral("Der Gast ist noch keine 18 Jahre alt !");
inline const QString kMissingInput = QStringLiteral("Es fehlen Eingaben. Bitte überprüfen !");
inline const QString kDuplicate = QStringLiteral("Daten bereits vorhanden.");
inline const QString kUploadFailed =
    QStringLiteral("Fehler beim speichern. Bitte überprüfen Sie die Internetverbindung.");
inline const QString kCreatedOnServer = QStringLiteral("Datensatz am Server angelegt.");
inline const QString kChanged = QStringLiteral("Datensatz geändert.");
inline const QString kDeleteFailed = QStringLiteral("Fehler beim löschen ! Internetverbindung ?");
inline const QString kDeletedOnServer = QStringLiteral("Datensatz erfolgreich von Server gelöscht.");
inline const QString kChooseDocument = QStringLiteral("Bitte Dokument auswählen.");
// Changes kept for the server that were sent by themselves once it answered again.
inline QString outboxSentText(int sent) {
    return sent == 1 ? QStringLiteral("1 gespeicherte Änderung wurde an den Server gesendet.")
                     : QStringLiteral("%1 gespeicherte Änderungen wurden an den Server gesendet.").arg(sent);
}
// The search field after storing.
using korvalo::kSearchPrompt;

// Message boxes: text and title.
inline const QString kChooseBranchFirst = QStringLiteral("Bitte zuerst eine Filiale wählen.");
inline const QString kChooseBranchTitle = QStringLiteral("KORVALO Hinweis");
inline const QString kInternalContactQuestion =
    QStringLiteral("Dieser Kontakt wird als interner Kontakt behandelt. Es wird keine OASIS Abfrage "
                   "durchgeführt ! Fortfahren ?");
inline const QString kInternalContactTitle = QStringLiteral("Achtung !");
inline const QString kDeleteQuestion =
    QStringLiteral("Achtung !!! Die Daten werden dauerhaft von Server gelöscht werden. Wirklich löschen ?");
inline const QString kChangeQuestion =
    QStringLiteral("Achtung !!! Die Daten werden dauerhaft geändert. Wirklich ändern ?");
inline const QString kQuestionTitle = QStringLiteral("Frage");

// Button captions.
inline const QString kSaveCaption = QStringLiteral("Speichern");
inline const QString kChangeCaption = QStringLiteral("Ändern");
inline const QString kDeleteCaption = QStringLiteral("Löschen");

// Birth name and birthplace of an internal contact.
inline const QString kInternal = QStringLiteral("INTERN");
// Placeholder of an empty postcode, town or street, and the suffix of a short house number.
inline const QString kEmptyPlaceholder = QStringLiteral("xy");

// The identity-document selector Dokument: position 0 asks for a choice, position 5
// stands for an unknown document (stored as the empty text).
inline const std::array<QString, 6> kDocumentEntries = {
    QStringLiteral("Bitte auswählen."), QStringLiteral("Personalausweis"),  QStringLiteral("Reisepass"),
    QStringLiteral("Führerschein"),     QStringLiteral("Einreisedokument"), QStringLiteral("- Unbekannt -"),
};
constexpr int kDocumentChoose = 0;
constexpr int kDocumentUnknown = 5;

// ---- Keys -------------------------------------------------------------------------

// The editor's visual order, which Enter and Tab follow.
inline constexpr std::array<GuestField, 11> kEditorTabOrder = {
    FieldNickname, FieldFamilyName, FieldFirstNames,  FieldBirthDate, FieldBirthplace, FieldBirthName,
    FieldTown,     FieldStreet,     FieldHouseNumber, FieldPostcode,  FieldPhone,
};

// The field after field in the editor order; the last one leads back to the first.
// -1 for a field that is not an editor field.
int nextEditorField(int field);

// Characters the birth date and postcode accept from the keyboard.
inline const QString kDigitFieldCharacters = QStringLiteral("1234567890.");

enum class KeyVerdict {
    Accept,    // the field handles the key as usual
    Drop,      // the key is swallowed
    NextField, // Enter: the focus moves to nextEditorField(), nothing is inserted
};

// Key filter of the record fields. key is the Qt key code, text the characters the
// key would insert. Enter moves on in every field. The birth date and the postcode
// take only "1234567890." as characters; keys that insert no character (cursor keys,
// Backspace, Delete) and the editing shortcuts (their text a control character:
// Ctrl+A, Ctrl+C, Ctrl+X, Ctrl+V, Ctrl+Z) are left to the field, every other
// character is dropped.
KeyVerdict Filter_Key(int field, int key, QStringView text);
// The text holds only characters of kDigitFieldCharacters.
bool onlyDigitFieldCharacters(QStringView text);

// Typing in a record field: whether "Speichern" is to be shown (a branch is chosen),
// or nothing when it stays as it is (a change is running).
std::optional<bool> saveButtonAfterTyping(bool changeMode, QStringView branchKey);

// ---- Leaving a field ----------------------------------------------------------------

struct FieldCheck {
    bool accepted = true;
    // Refused: the text for meldung; the window beeps and puts the cursor back.
    QString message;
    // Accepted: the tidied text the field shows from now on.
    QString text;
};

// Checks and tidies the text of a record field the cursor leaves. A birth date or
// postcode holding a character the keys would not let through (pasted) is refused.
FieldCheck Leave_Field(int field, QStringView text, const QDate& today);

// The single checks, for the window and for tests.
bool isPostcodeAccepted(QStringView postcode);
// The message for a birth date, or nothing when it is accepted.
std::optional<QString> birthDateProblem(QStringView birthDate, const QDate& today);
// Age in years after d days: (d - d/1460) / 365.
double ageInYears(qint64 days);

// Blanks at the ends, "_" and runs of blanks; then the capitals.
QString Tidy_Text(QStringView text);
QString Capitalise_Words(QStringView text);

// ---- Creating -------------------------------------------------------------------------

enum class CreateStart {
    NoBranch,           // message box kChooseBranchFirst / kChooseBranchTitle; stop
    AskInternalContact, // Yes/No box kInternalContactQuestion / kInternalContactTitle
    Ready,
};
CreateStart checkCreate(QStringView branchKey, const GuestRecord& record);

// After Yes to the internal-contact question: birth name and birthplace "INTERN";
// a birth date that is not a year or a full date becomes today's date.
void Make_InternalContact(GuestRecord& record, const QDate& today);

// Escape, birth name defaulting, index number and the status of a new record.
void Prepare_NewRecord(GuestRecord& record, QStringView branchKey, const QDate& today);

// ---- Storing -----------------------------------------------------------------------

// The short name of a record field in messages ("Familienname").
QString fieldName(int field);
// The refusal for the first field holding a character that neither the token table
// nor Windows-1252 holds (the server would keep "?"), naming the field; or nothing.
std::optional<QString> unstorableFieldText(const GuestRecord& record);

// The missing-input message, then the refusal of a character that cannot be stored;
// nothing when the record may be stored.
std::optional<QString> Validate_Record(const GuestRecord& record);
// Empty postcode, town and street become "xy"; a short house number gets "xy".
void Fill_EmptyFields(GuestRecord& record);
// Back to what the editor shows after storing: tokens turned into letters, "xy"
// fields empty, "xy" removed from the house number.
void Restore_EditorFields(GuestRecord& record);

// A guest line holds the index number anywhere.
bool Check_Duplicate(const GuestList& guests, QStringView indexNumber);
// The same over the guests whose index number is not ownIndex (the guest being
// changed), without a copy of the list.
bool Check_DuplicateOfOthers(const GuestList& guests, QStringView indexNumber, QStringView ownIndex);
// Removes every guest whose field 0 is the index number; returns how many.
int Remove_FromList(GuestList& guests, QStringView indexNumber);
// A text as the guest list keeps it: "ue1", "oe1", "ae1", "ss1" back to ü ö ä ß.
QString guestListLine(QStringView listText);
// An escaped record as the guest list keeps it (its fields as guestListLine makes them).
DecodedGuest listGuest(const GuestRecord& escaped);

// ---- Changing ----------------------------------------------------------------------

// Field 12 for the entry chosen in Dokument: nothing at position 0 (kChooseDocument),
// empty for "- Unbekannt -".
std::optional<QString> documentField(int documentIndex);
// The selector position of a stored document (for loading a guest); -1 leaves it.
int documentIndexOf(QStringView field12);

} // namespace korvalo::editor
