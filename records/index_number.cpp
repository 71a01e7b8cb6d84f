/*
 * Builds a guest's index number from the first and last characters of escaped record fields plus
 * the whole birth date, counting a surrogate pair as one character so that no half of a pair is
 * taken.
 */
#include "records/index_number.h"

namespace korvalo {

namespace {

// First or last character of a field; a surrogate pair counts as one character.
QStringView firstChar(const QString& s) {
    if (s.isEmpty())
        return {};
    // Both halves are checked, so a lone high surrogate yields just itself, not the following
    // character.
    if (s.size() >= 2 && s.at(0).isHighSurrogate() && s.at(1).isLowSurrogate())
        return QStringView(s).first(2);
    return QStringView(s).first(1);
}

QStringView lastChar(const QString& s) {
    if (s.isEmpty())
        return {};
    const qsizetype n = s.size();
    if (n >= 2 && s.at(n - 1).isLowSurrogate() && s.at(n - 2).isHighSurrogate())
        return QStringView(s).last(2);
    return QStringView(s).last(1);
}

void appendEnds(QString& out, const QString& field) {
    out += firstChar(field);
    out += lastChar(field);
}

} // namespace

QString Make_IndexNumber(const GuestRecord& escaped) {
    QString index;
    index.reserve(32);
    index += firstChar(escaped[FieldFirstNames]);
    index += firstChar(escaped[FieldFamilyName]);
    appendEnds(index, escaped[FieldFamilyName]);
    appendEnds(index, escaped[FieldFirstNames]);
    appendEnds(index, escaped[FieldBirthName]);
    index += escaped[FieldBirthDate];
    appendEnds(index, escaped[FieldBirthplace]);
    appendEnds(index, escaped[FieldPostcode]);
    appendEnds(index, escaped[FieldTown]);
    appendEnds(index, escaped[FieldStreet]);
    // Dots go only after joining, so a birth date such as 01.02.1990 adds 01021990.
    index.remove(u'.');
    return index;
}

} // namespace korvalo
