/*
 * Rules the guest editor applies: which keys the birth-date and postcode fields accept, what is
 * checked and tidied when a field is left, how a new record is prepared, which records can be
 * stored, and how the guest list is searched for duplicates. Prepare_NewRecord escapes the fields
 * before the index number is made from them. Fill_EmptyFields and Restore_EditorFields form a
 * pair: one adds placeholders, the other unescapes and strips the house-number placeholder. Guest
 * list lines hold ü ö ä ß as letters, so searches compare both the escaped index number and its
 * guestListLine form.
 */
#include "records/editor_rules.h"

#include "core/clock.h"
#include "core/cp1252.h"
#include "records/branch_registry.h"
#include "records/index_number.h"

#include <QtCore/qnamespace.h>

#include <algorithm>

namespace korvalo::editor {

namespace {

// Tidy_Text removes at most twelve blanks from the end and eleven from the start; any further
// blanks stay.
constexpr int kMaxTrailingBlanks = 12;
constexpr int kMaxLeadingBlanks = 11;
constexpr int kLowestPostcode = 1000;
constexpr int kHighestPostcode = 99999;
constexpr int kEarliestBirthYear = 1910; // a year must be later
constexpr double kAdultAge = 18.0;

bool isAsciiDigit(QChar c) {
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// The number a text starts with, as the old numeric conversion read it: leading
// blanks skipped, an optional sign, digits, an optional decimal point with digits.
// 0 when the text starts with no number.
double leadingValue(QStringView text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    // For example, " -12.5x" reads as -12.5, "1e3" as 1 and "abc" as 0.
    double value = 0;
    while (i < n && isAsciiDigit(text[i]))
        value = value * 10 + (text[i++].unicode() - u'0');
    if (i < n && text[i] == u'.') {
        double scale = 0.1;
        for (++i; i < n && isAsciiDigit(text[i]); ++i, scale /= 10)
            value += (text[i].unicode() - u'0') * scale;
    }
    return negative ? -value : value;
}

bool isFullDate(QStringView text) {
    return parseStrictDate(text).isValid();
}

void makeCapital(QString& text, qsizetype at) {
    const QChar c = text[at];
    if (c.isSurrogate())
        return; // letters outside the basic plane keep their case
    text[at] = c.toUpper();
}

} // namespace

// ---- Keys -------------------------------------------------------------------------

int nextEditorField(int field) {
    // Returns the field after this one in kEditorTabOrder, wrapping from the last to the first, or
    // -1 for a field that is not in the order.
    const auto it = std::find(kEditorTabOrder.begin(), kEditorTabOrder.end(), field);
    if (it == kEditorTabOrder.end())
        return -1;
    const auto next = std::next(it);
    return next == kEditorTabOrder.end() ? kEditorTabOrder.front() : *next;
}

KeyVerdict Filter_Key(int field, int key, QStringView text) {
    // Return and Enter move on in every field, before any field-specific check.
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return KeyVerdict::NextField;
    // Only the birth-date and postcode fields filter typing; every other field accepts every key.
    if (field != FieldBirthDate && field != FieldPostcode)
        return KeyVerdict::Accept;
    if (key == Qt::Key_Backspace || key == Qt::Key_Tab || key == Qt::Key_Backtab)
        return KeyVerdict::Accept; // moving on is no typing
    if (text.isEmpty())
        return KeyVerdict::Accept; // moves the cursor or deletes, inserts nothing
    // Delete and the shortcuts (Ctrl+A, Ctrl+C, Ctrl+X, Ctrl+V, Ctrl+Z ...) carry a
    // control character: editing, not typing. Pasted text is checked on leaving.
    if (std::any_of(text.begin(), text.end(), [](QChar c) { return !c.isPrint(); }))
        return KeyVerdict::Accept;
    // Printable typed text is kept only if every character is in kDigitFieldCharacters.
    return onlyDigitFieldCharacters(text) ? KeyVerdict::Accept : KeyVerdict::Drop;
}

bool onlyDigitFieldCharacters(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return kDigitFieldCharacters.contains(c); });
}

std::optional<bool> saveButtonAfterTyping(bool changeMode, QStringView branchKey) {
    // In change mode there is no answer; otherwise the answer is whether branchKey names a branch.
    if (changeMode)
        return std::nullopt;
    return isBranchKey(branchKey);
}

// ---- Leaving a field ----------------------------------------------------------------

bool isPostcodeAccepted(QStringView postcode) {
    // Accepts four or five characters whose leading number lies from 1000 to 99999: "01067" passes
    // as 1067, "0999" fails as 999 and "12a4" fails as 12.
    if (postcode.size() != 4 && postcode.size() != 5)
        return false;
    const double value = leadingValue(postcode);
    return value >= kLowestPostcode && value <= kHighestPostcode;
}

double ageInYears(qint64 days) {
    const double d = double(days);
    // Takes off one day for every 1460 days (four years, allowing for leap days) before dividing
    // by 365. So 6574 days give 17.999 years and 6575 days give 18.001, the first adult day count.
    return (d - d / 1460.0) / 365.0;
}

std::optional<QString> birthDateProblem(QStringView birthDate, const QDate& today) {
    // Four characters reading above 1910 count as a year and skip the age check, while "1910"
    // itself goes on to the date parse.
    if (birthDate.size() == 4 && leadingValue(birthDate) > kEarliestBirthYear)
        return std::nullopt; // a year of birth
    const QDate born = parseStrictDate(birthDate);
    if (!born.isValid())
        return kBirthDateCheck;
    // daysTo is negative for a birth date after today, and the next check reports that case.
    const double age = ageInYears(born.daysTo(today));
    if (age < 0)
        return kBirthDateInFuture;
    if (age < kAdultAge)
        return kUnder18;
    return std::nullopt;
}

QString Tidy_Text(QStringView input) {
    QString text = input.toString();
    // Trimming comes before underscores turn into blanks, so an underscore at either end survives
    // as a blank.
    for (int i = 0; i < kMaxTrailingBlanks && text.endsWith(u' '); ++i)
        text.chop(1);
    for (int i = 0; i < kMaxLeadingBlanks && text.startsWith(u' '); ++i)
        text.remove(0, 1);
    text.replace(u'_', u' ');
    // Each replacement runs once from left to right: a run of three blanks keeps two.
    text.replace(QStringLiteral("  "), QStringLiteral(" "));
    // Five blanks become three after the first pass and one after this pass, while three blanks
    // stay two.
    text.replace(QStringLiteral("   "), QStringLiteral(" "));
    text.replace(QStringLiteral("    "), QStringLiteral(" "));
    return text;
}

QString Capitalise_Words(QStringView input) {
    QString text = input.toString();
    const qsizetype n = text.size();
    if (n == 0)
        return text;
    // The first character and each character after a blank or a CR LF pair are made upper case.
    // Nothing is lowered, so "mcDONALD" gives "McDONALD".
    makeCapital(text, 0);
    for (qsizetype i = 0; i + 1 < n; ++i) {
        if (text[i] == u' ')
            makeCapital(text, i + 1);
        else if (text[i] == u'\r' && text[i + 1] == u'\n' && i + 2 < n)
            makeCapital(text, i + 2);
    }
    return text;
}

FieldCheck Leave_Field(int field, QStringView text, const QDate& today) {
    FieldCheck check;
    // Pasted text reaches the field unfiltered: it must hold what the keys let through.
    if (field == FieldPostcode && !text.isEmpty() &&
        (!onlyDigitFieldCharacters(text) || !isPostcodeAccepted(text))) {
        // A rejected field returns its message with no tidied text.
        check.accepted = false;
        check.message = kPostcodeCheck;
        return check;
    }
    if (field == FieldBirthDate && !text.isEmpty()) {
        // Characters are checked before the date, so a pasted letter gives the general birth-date
        // message.
        if (!onlyDigitFieldCharacters(text)) {
            check.accepted = false;
            check.message = kBirthDateCheck;
            return check;
        }
        if (std::optional<QString> problem = birthDateProblem(text, today)) {
            check.accepted = false;
            check.message = std::move(*problem);
            return check;
        }
    }
    // Only accepted text is tidied and capitalised, and an empty field stays empty.
    check.text = text.isEmpty() ? QString() : Capitalise_Words(Tidy_Text(text));
    return check;
}

// ---- Creating -------------------------------------------------------------------------

CreateStart checkCreate(QStringView branchKey, const GuestRecord& record) {
    // A missing branch is reported first. After that, a birthplace or birth date shorter than two
    // characters asks for an internal contact.
    if (!isBranchKey(branchKey))
        return CreateStart::NoBranch;
    if (record[FieldBirthplace].size() < 2 || record[FieldBirthDate].size() < 2)
        return CreateStart::AskInternalContact;
    return CreateStart::Ready;
}

void Make_InternalContact(GuestRecord& record, const QDate& today) {
    // A year of birth stays, and so does a full birth date that passed the field
    // check: the operator typed it on purpose.
    QString& birthDate = record[FieldBirthDate];
    // Anything else, such as a partial date, becomes today's date.
    if (birthDate.size() != 4 && !isFullDate(birthDate))
        birthDate = formatDate(today);
    record[FieldBirthName] = kInternal;
    record[FieldBirthplace] = kInternal;
}

void Prepare_NewRecord(GuestRecord& record, QStringView branchKey, const QDate& today) {
    // Escaping comes first, so the copied birth name and the index number are built from escaped
    // text.
    Escape_Fields(record);
    if (record[FieldBirthName].isEmpty())
        record[FieldBirthName] = record[FieldFamilyName];
    // The index number is made after the birth name is filled in, from the record as it stands at
    // that point.
    record[FieldIndex] = Make_IndexNumber(record);
    // The status is always rewritten here, unlike in Encode_Record, which fills only an empty one.
    record[FieldStatus] = formatDate(today) + u';' + branchKey.toString() + QStringLiteral(";0");
}

// ---- Storing -----------------------------------------------------------------------

QString fieldName(int field) {
    static const std::array<const char*, kGuestFieldCount> names = {"Index Nummer",
                                                                    "Familienname",
                                                                    "Vorname/n",
                                                                    "Geburtsname",
                                                                    "Spitzname / Aliasname",
                                                                    "Geburtsdatum",
                                                                    "Geburtsort",
                                                                    "PLZ",
                                                                    "Wohnort",
                                                                    "Strasse",
                                                                    "Telefon / Vorlieben",
                                                                    "Hausnr.",
                                                                    "Ausweisdokument",
                                                                    "Chipkarte",
                                                                    "Grund der Sperre",
                                                                    "Status"};
    // Any field number outside 0 to 15 gives an empty name.
    return field >= 0 && field < kGuestFieldCount ? QString::fromUtf8(names[size_t(field)]) : QString();
}

std::optional<QString> unstorableFieldText(const GuestRecord& record) {
    // The letters the token table holds travel as tokens; what is left must be a
    // character of Windows-1252, or the server would keep "?" for it.
    GuestRecord escaped = record;
    // Checking an escaped copy means letters the token table covers are not refused, and the
    // caller's record stays as it was.
    Escape_Fields(escaped);
    // The index number last: it is made from the names, which are named instead.
    for (int i = 1; i <= kGuestFieldCount; ++i) {
        // i runs from 1 to 16, so f goes from 1 to 15 and then 0.
        const int f = i % kGuestFieldCount;
        const QString outside = firstOutsideCp1252(escaped[size_t(f)]);
        // Only the first refusal found is returned.
        if (!outside.isEmpty())
            return outsideCp1252Refusal(fieldName(f), outside);
    }
    return std::nullopt;
}

std::optional<QString> Validate_Record(const GuestRecord& record) {
    for (GuestField f : {FieldFamilyName, FieldFirstNames, FieldBirthDate, FieldBirthplace}) {
        // Each of these four fields needs at least two characters, and the first short one ends
        // the check.
        if (record[f].size() < 2)
            return kMissingInput;
    }
    return unstorableFieldText(record);
}

void Fill_EmptyFields(GuestRecord& record) {
    for (GuestField f : {FieldTown, FieldStreet, FieldPostcode}) {
        // Town, street and postcode shorter than two characters are replaced by the placeholder.
        // The house number gets it appended instead, so "7" becomes "7" plus the placeholder and
        // Restore_EditorFields gives back "7".
        if (record[f].size() < 2)
            record[f] = kEmptyPlaceholder;
    }
    if (record[FieldHouseNumber].size() < 2)
        record[FieldHouseNumber] += kEmptyPlaceholder;
}

void Restore_EditorFields(GuestRecord& record) {
    Unescape_Fields(record);
    // Only the house number loses the placeholder; town, street and postcode keep it.
    record[FieldHouseNumber].remove(kEmptyPlaceholder);
}

bool Check_Duplicate(const GuestList& guests, QStringView indexNumber) {
    // Guest lines hold ü ö ä ß where the escaped index number holds their tokens.
    const QString listForm = guestListLine(indexNumber);
    // Matches the index number anywhere in a guest's list line, not only in its index field.
    return std::any_of(guests.begin(), guests.end(), [&](const DecodedGuest& guest) {
        return guest.line().contains(indexNumber) || guest.line().contains(listForm);
    });
}

bool Check_DuplicateOfOthers(const GuestList& guests, QStringView indexNumber, QStringView ownIndex) {
    const QString listForm = guestListLine(indexNumber);
    return std::any_of(guests.begin(), guests.end(), [&](const DecodedGuest& guest) {
        // The guest whose own index equals ownIndex is left out, so a record being changed does
        // not find itself.
        return guest.index() != ownIndex &&
               (guest.line().contains(indexNumber) || guest.line().contains(listForm));
    });
}

int Remove_FromList(GuestList& guests, QStringView indexNumber) {
    // Matches the index field exactly and returns how many guests were removed.
    return int(guests.removeIf([&](const DecodedGuest& guest) { return guest.index() == indexNumber; }));
}

QString guestListLine(QStringView listText) {
    QString line = listText.toString();
    // Each token is replaced across the whole text: "Mue1ller" gives "Müller".
    line.replace(QStringLiteral("ue1"), QStringLiteral("ü"));
    line.replace(QStringLiteral("oe1"), QStringLiteral("ö"));
    line.replace(QStringLiteral("ae1"), QStringLiteral("ä"));
    line.replace(QStringLiteral("ss1"), QStringLiteral("ß"));
    return line;
}

DecodedGuest listGuest(const GuestRecord& escaped) {
    GuestRecord fields;
    for (int i = 0; i < kGuestFieldCount; ++i)
        fields[size_t(i)] = guestListLine(escaped[size_t(i)]);
    return DecodedGuest(fields);
}

// ---- Changing ----------------------------------------------------------------------

std::optional<QString> documentField(int documentIndex) {
    // Valid choices lie above kDocumentChoose, up to and including kDocumentUnknown; the unknown
    // choice stores an empty field.
    if (documentIndex <= kDocumentChoose || documentIndex > kDocumentUnknown)
        return std::nullopt;
    if (documentIndex == kDocumentUnknown)
        return QString();
    return kDocumentEntries[std::size_t(documentIndex)];
}

int documentIndexOf(QStringView field12) {
    // Searches entries from 1 up to but not including kDocumentUnknown; a field text that matches
    // none gives -1.
    for (int i = 1; i < kDocumentUnknown; ++i) {
        if (field12 == kDocumentEntries[std::size_t(i)])
            return i;
    }
    return -1;
}

} // namespace korvalo::editor
