#include "core/key_digit_source.h"

#include <QRandomGenerator>

namespace korvalo {

int RandomKeyDigits::nextKeyDigit() {
    return 1 + int(QRandomGenerator::global()->bounded(9));
}

int SequenceKeyDigits::nextKeyDigit() {
    if (m_digits.isEmpty())
        return 1;
    const int d = m_digits.at(m_next % m_digits.size());
    ++m_next;
    return d;
}

} // namespace korvalo
