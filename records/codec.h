#pragma once

#include "core/key_digit_source.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace korvalo {

// The 16 text fields of a guest, numbered as stored.
enum GuestField : int {
    FieldIndex = 0,
    FieldFamilyName = 1,
    FieldFirstNames = 2,
    FieldBirthName = 3,
    FieldNickname = 4,
    FieldBirthDate = 5,
    FieldBirthplace = 6,
    FieldPostcode = 7,
    FieldTown = 8,
    FieldStreet = 9,
    FieldPhone = 10,
    FieldHouseNumber = 11,
    FieldDocument = 12,
    FieldChipCard = 13,
    FieldBlockReason = 14,
    FieldStatus = 15,
};
constexpr int kGuestFieldCount = 16;

using GuestRecord = std::array<QString, kGuestFieldCount>;

// Setting codes: the scrambler works on a settings value instead of a record field.
enum SettingCode : int {
    SettingGlobalOasisPassword = 92,
    SettingGlobalOasisUser = 93,
    SettingBlocksOnlyPassword = 94,
    SettingDataPassword = 95,
    SettingFullPassword = 96,
    SettingBranchOasisPassword = 97,
    SettingBranchOasisUser = 98,
    SettingBranchMenuPassword = 99,
};

// ---- Token escape -------------------------------------------------------------

// Every letter of the token table replaced by its token, in all 16 fields.
void Escape_Fields(GuestRecord& record);
// ü ö ä ß first, then every other token back to its letter; a field that is
// exactly "xy" becomes empty.
void Unescape_Fields(GuestRecord& record);

// ---- Field scrambler ------------------------------------------------------------
//
// A scrambled field is: the key digit K (not stored for field 0), each plain byte
// shifted, then the last two plain bytes (fewer for a shorter text) in clear.
//
//  * K is a digit 1 to 9, drawn anew for every field of every encoding. Field 0
//    (the index number) uses a fixed digit instead, so the same index number always
//    gives the same code text: the last character of AccountId when it is a digit,
//    otherwise 0 (accountKeyDigit()).
//  * V is the number the clear tail starts with (its leading digits; 0 if none).
//  * The byte at 1-based position p is shifted by (11 + 17*K + 3*V + 7*p) mod 256,
//    added modulo 256. Every code therefore stays within 0 to 255 for any text of
//    any length, and the shift is undone exactly by subtracting modulo 256.
//
// Texts are Windows-1252 bytes.

int accountKeyDigit(QStringView accountId);

QByteArray Scramble_Field(int fieldCode, QByteArrayView plain, int keyDigit);
// For field 0, accountDigit is put in front of the scrambled text first; it is
// ignored for every other code. Nothing when the key digit is not a digit.
std::optional<QByteArray> Unscramble_Field(int fieldCode, QByteArrayView scrambled, int accountDigit = 0);

// ---- Records ------------------------------------------------------------------

struct EncodedRecord {
    QString recordLine;   // the line stored on the server
    QString encodedIndex; // the code text of field 0, addresses the record
    QString listText;     // the 16 plain fields, each followed by "---"
};

// Encodes an (already escaped) record. An empty status field becomes today's
// status for branchKey first; the record is changed in place for that.
EncodedRecord Encode_Record(GuestRecord& record, QStringView accountId, QStringView branchKey,
                            const QDate& today, KeyDigitSource& keys);

// The code text of one field (Windows-1252 codes joined by "-").
QString encodeFieldCodes(QByteArrayView scrambled);

// A decoded guest: its 16 plain fields, kept as the list line (every field followed
// by "---", ü ö ä ß back as letters) together with where each field starts in it, as
// the decoder found them. A field may itself hold "-" or "---", so the fields are
// never found again by splitting the list line; the list line is for display and
// search only.
class DecodedGuest {
public:
    DecodedGuest() = default;
    // The guest of 16 plain fields (a list line is made of them as they are).
    explicit DecodedGuest(const GuestRecord& fields);

    // "f0---f1---...---f15---"; empty for a default-constructed guest.
    const QString& line() const { return m_line; }
    // Empty for a default-constructed guest.
    QStringView field(int index) const {
        if (m_line.isEmpty())
            return {};
        const qsizetype from = m_start[size_t(index)];
        return QStringView(m_line).sliced(from, m_start[size_t(index) + 1] - 3 - from);
    }
    QStringView index() const { return field(FieldIndex); }
    GuestRecord record() const;
    bool isNull() const { return m_line.isEmpty(); }

    bool operator==(const DecodedGuest& other) const {
        return m_line == other.m_line && m_start == other.m_start;
    }

private:
    friend class DecodedGuestBuilder;
    QString m_line;
    // Start of field i in m_line; entry 16 is the length of m_line.
    std::array<qint32, kGuestFieldCount + 1> m_start{};
};

// The guest list of a branch (spielerdata), sorted by list line.
using GuestList = QList<DecodedGuest>;

// The guest of a record line, or nothing when the line is no record: it holds "<",
// has fewer than 16 fields, a code above 255, or a field whose key digit is no digit.
// Each code is read as the number at its start (blanks before it and any other
// characters after its digits are ignored), so a stray blank does not lose a guest.
std::optional<DecodedGuest> Decode_RecordLine(QStringView line, int accountDigit);
// The same for a line taken straight from the bytes of a file (no "%20" inside).
std::optional<DecodedGuest> Decode_RecordLine(QByteArrayView line, int accountDigit);

// The list line of 16 fields: each followed by "---".
QString joinListLine(const GuestRecord& record);

// ---- Settings -----------------------------------------------------------------

// Setting code text: each scrambled code followed by "-".
QString Encode_Setting(int settingCode, QStringView value, KeyDigitSource& keys);
// Empty text for an empty field. Parts that are no number read as their leading
// digits, so a damaged value never turns into an empty (unset) one.
QString Decode_Setting(int settingCode, QStringView codeText);
// The value of a setting field, or nothing when the field is damaged: it is not
// empty but decodes to nothing, or a part is no code from 0 to 255.
std::optional<QString> Decode_SettingField(int settingCode, QStringView codeText);

} // namespace korvalo
