#pragma once

// Guests for the benchmarks: many names, towns and fields of the usual lengths, with
// letters of the token table among them. The caller sets document, reason, status
// and index number, which the benchmarks vary in their own ways.

#include "core/clock.h"
#include "core/key_digit_source.h"
#include "records/codec.h"
#include "records/index_number.h"

#include <QByteArray>

#include <array>

namespace korvalo::bench {

inline QString u8(const char* text) {
    return QString::fromUtf8(text);
}

inline QDate syntheticBirthDate(int i) {
    return QDate(1940, 1, 1).addDays(i % 25000);
}

inline GuestRecord syntheticGuest(int i) {
    static const std::array families = {u8("Müller"), u8("Schmidt"),  u8("Schneider"), u8("Fischer"),
                                        u8("Weber"),  u8("Meyer"),    u8("Wagner"),    u8("Becker"),
                                        u8("Schulz"), u8("Hoffmann"), u8("Kowalski"),  u8("Yılmaz"),
                                        u8("Nguyễn"), u8("Öztürk"),   u8("Ács")};
    static const std::array firsts = {u8("Hans Peter"), u8("Anna"), u8("Jürgen"), u8("Maria"),  u8("Ömer"),
                                      u8("Lena"),       u8("Paul"), u8("Zoë"),    u8("Dragoș"), u8("Ida")};
    static const std::array towns = {u8("Halle"),   u8("Köln"), u8("Leipzig"),
                                     u8("München"), u8("Gera"), u8("xy")};
    GuestRecord r;
    r[FieldFamilyName] = families[size_t(i) % families.size()];
    r[FieldFirstNames] = firsts[size_t(i / 7) % firsts.size()];
    r[FieldBirthName] = r[FieldFamilyName];
    r[FieldNickname] = (i % 5 == 0) ? u8("Hansi") : QString();
    r[FieldBirthDate] = formatDate(syntheticBirthDate(i));
    r[FieldBirthplace] = towns[size_t(i / 3) % towns.size()];
    r[FieldPostcode] = QString::number(10000 + i % 89999);
    r[FieldTown] = towns[size_t(i) % towns.size()];
    r[FieldStreet] = u8("Hauptstraße");
    r[FieldPhone] = (i % 3 == 0) ? u8("0345 1234567 / Kaffee schwarz, spielt gern am Freitag") : QString();
    r[FieldHouseNumber] = QString::number(1 + i % 120);
    r[FieldChipCard] = (i % 4 == 0) ? QString::number(7000000 + i) : QString();
    return r;
}

// A branch file as the server keeps it: record lines with CR LF, every hundredth line
// twice, every 33rd guest blocked in one of the ways a branch blocks.
inline QByteArray syntheticBranchFile(int guests, const QString& account, const QString& branchKey,
                                      const QDate& today) {
    const std::array documents = {u8("Personalausweis"), u8("Reisepass"), u8("Führerschein"), QString()};

    RandomKeyDigits keys;
    QByteArray file;
    file.reserve(qsizetype(guests) * 700);
    for (int i = 0; i < guests; ++i) {
        GuestRecord r = syntheticGuest(i);
        r[FieldDocument] = documents[size_t(i) % documents.size()];
        const QString since = u8("01.02.2020;") + branchKey + u8(";");
        if (i % 33 == 0) {
            r[FieldBlockReason] = u8("Randale123im123Spielraum");
            r[FieldStatus] = since + QString::number(1 + i % 5) + u8(";") +
                             ((i % 2) ? u8("-") : formatDate(today.addDays(i % 400 - 200)));
        } else {
            r[FieldStatus] = since + u8("0");
        }
        Escape_Fields(r);
        r[FieldIndex] = Make_IndexNumber(r) + QString::number(i % 10); // as the editor makes it
        const QByteArray line =
            Encode_Record(r, account, branchKey, today, keys).recordLine.toLatin1() + "\r\n";
        file += line;
        if (i % 100 == 0)
            file += line; // the same line twice
    }
    return file;
}

} // namespace korvalo::bench
