#pragma once

#include <QList>

#include <initializer_list>
#include <utility>

namespace korvalo {

// Source of the random key digits of the field scrambler.
class KeyDigitSource {
public:
    virtual ~KeyDigitSource() = default;
    // A digit from 1 to 9.
    virtual int nextKeyDigit() = 0;
};

class RandomKeyDigits final : public KeyDigitSource {
public:
    int nextKeyDigit() override;
};

// Repeats a fixed sequence of digits; for tests and deterministic demo data.
class SequenceKeyDigits final : public KeyDigitSource {
public:
    explicit SequenceKeyDigits(std::initializer_list<int> digits) : m_digits(digits) {}
    explicit SequenceKeyDigits(QList<int> digits) : m_digits(std::move(digits)) {}
    int nextKeyDigit() override;

private:
    QList<int> m_digits;
    qsizetype m_next = 0;
};

} // namespace korvalo
