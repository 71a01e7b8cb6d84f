#pragma once

// Guests for tests: a record from the few fields the tests tell apart, and the line
// a branch's guest file on the server holds for it.

#include "core/clock.h"
#include "core/key_digit_source.h"
#include "records/codec.h"

#include <QByteArray>
#include <QDate>
#include <QString>

namespace korvalo::test {

// The fields of a test guest; those left out stay empty (each has an initializer, so
// designated initializers may leave any of them out).
struct GuestFields {
    QString index{};
    QString family{};
    QString first{};
    QString birthName{};
    QString birthDate{};
    QString birthplace{};
    QString postcode{};
    QString town{};
    QString street{};
    QString houseNumber{};
    QString document{};
    QString status{};
};

inline GuestRecord makeGuest(const GuestFields& f) {
    GuestRecord r;
    r[FieldIndex] = f.index;
    r[FieldFamilyName] = f.family;
    r[FieldFirstNames] = f.first;
    r[FieldBirthName] = f.birthName;
    r[FieldBirthDate] = f.birthDate;
    r[FieldBirthplace] = f.birthplace;
    r[FieldPostcode] = f.postcode;
    r[FieldTown] = f.town;
    r[FieldStreet] = f.street;
    r[FieldHouseNumber] = f.houseNumber;
    r[FieldDocument] = f.document;
    r[FieldStatus] = f.status;
    return r;
}

// A new guest as typed into the editor, not yet stored: Müller Hans from Halle.
inline GuestRecord newGuest() {
    return makeGuest({.family = QStringLiteral("Müller"),
                      .first = QStringLiteral("Hans"),
                      .birthDate = QStringLiteral("01.06.1980"),
                      .birthplace = QStringLiteral("Halle"),
                      .postcode = QStringLiteral("06108"),
                      .town = QStringLiteral("Halle"),
                      .street = QStringLiteral("Markt"),
                      .houseNumber = QStringLiteral("12")});
}

// One line of a branch's guest file, CR LF included. The record is taken as it is
// (escape it first where the test needs tokens).
inline QByteArray branchFileLine(GuestRecord record, QStringView accountId, QStringView branchKey,
                                 QDate today, KeyDigitSource& keys) {
    return Encode_Record(record, accountId, branchKey, today, keys).recordLine.toLatin1() + "\r\n";
}

} // namespace korvalo::test
