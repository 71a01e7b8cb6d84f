#pragma once

// Guests for the benchmarks: many names, towns and fields of the usual lengths, with
// letters of the token table among them. The caller sets document, reason, status
// and index number, which the benchmarks vary in their own ways.

#include "core/clock.h"
#include "records/codec.h"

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

} // namespace korvalo::bench
