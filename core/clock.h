#pragma once

#include <QDate>
#include <QDateTime>

namespace korvalo {

// Source of "now". Everything that depends on the date or time asks a Clock, so
// tests can fix today.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    QDate today() const { return now().date(); }
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

class FixedClock final : public Clock {
public:
    explicit FixedClock(QDateTime at) : m_now(std::move(at)) {}
    QDateTime now() const override { return m_now; }
    void set(const QDateTime& at) { m_now = at; }

private:
    QDateTime m_now;
};

// "DD.MM.YYYY" and "DD.MM.YYYY hh:mm:ss", the forms of every stored date.
QString formatDate(const QDate& date);
QString formatDateTime(const QDateTime& at);
// Reads "DD.MM.YYYY" or "DD.MM.YYYY hh:mm:ss" (also "D.M.YYYY", "hh:mm"); invalid when it is no date.
QDateTime parseDateTime(QStringView text);
QDate parseDate(QStringView text);
// Exactly DD.MM.YYYY, digits only, and a real calendar day; invalid otherwise.
QDate parseStrictDate(QStringView text);

} // namespace korvalo
