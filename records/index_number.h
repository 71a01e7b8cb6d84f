#pragma once

#include "records/codec.h"

#include <QString>

namespace korvalo {

// The index number of a new guest, made from the record after Escape_Fields (and
// after an empty birth name was filled with the family name): the first character of
// the first names and of the family name, then the first and last character of the
// family name, the first names and the birth name, the whole birth date, then the
// first and last character of birthplace, postcode, town and street; every "." is
// removed from the result. An empty field gives nothing, a field of one character
// gives that character twice.
QString Make_IndexNumber(const GuestRecord& escaped);

} // namespace korvalo
