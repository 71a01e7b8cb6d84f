#pragma once

#include "records/codec.h"

#include <QByteArrayView>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <optional>
#include <vector>

namespace korvalo {

// ---- Periods ---------------------------------------------------------------------

// One calendar month of a branch's admission log.
struct LogPeriod {
    int year = 0;
    int month = 0; // 1 to 12
    bool operator==(const LogPeriod&) const = default;
};

// The entries of the quick picker Zeitraum on a day: the three fixed ones, then
// "i / year" for i from the month minus 3 down to 1.
QStringList quickPeriodEntries(const QDate& today);
// The month of the quick picker's entry at row (its text as listed); nothing for a
// row or text that names none.
std::optional<LogPeriod> quickPeriod(int row, QStringView entry, const QDate& today);
// The years of JahrA: every year from last year down to 2013, newest first.
QStringList yearEntries(const QDate& today);
// The month names of MonatA, January first.
const QStringList& monthNames();

// "Monat - 8 / 2024".
QString periodLabel(const LogPeriod& period);
// Month and year read back from a period label: the one or two digits before the
// blank in front of the first "/", the four characters after the blank behind it.
// Nothing when the label holds no "/" or no such numbers.
std::optional<LogPeriod> parsePeriodLabel(QStringView label);
// The file of the month in the account's folder: "log/2024_8_KEY.ini".
QString logFilePath(const LogPeriod& period, QStringView branchKey);

// ---- Lines -----------------------------------------------------------------------

// The number the first two characters of a field start with: blanks before it
// skipped, a sign taken, 0 when there is none ("05" 5, "7:" 7, "-3" -3).
int leadingNumber(QByteArrayView field);
// A text line is a log line when it is longer than 10 characters and holds no "<".
bool isLogLine(QByteArrayView line);

// Field i of a log line (fields separated by "_"); empty when the line has fewer.
QByteArrayView logField(QByteArrayView line, int index);

// The log lines of a month (loglist), in file order: the bytes of the file
// (Windows-1252) kept once, and where each line starts. Lines end at LF, CR LF or CR.
// Keys and dates are compared as these bytes, which is the same as comparing their
// text, as every byte stands for one character.
class LogLines {
public:
    LogLines() = default;
    static LogLines fromFileBytes(QByteArray bytes);
    static LogLines fromLines(const QStringList& lines);

    qsizetype size() const { return qsizetype(m_spans.size()); }
    bool isEmpty() const { return m_spans.empty(); }
    QByteArrayView at(qsizetype i) const {
        const Span& s = m_spans[size_t(i)];
        return QByteArrayView(m_bytes.constData() + s.from, s.length);
    }
    QString text(qsizetype i) const;
    QStringList toStringList() const;

private:
    struct Span {
        qsizetype from;
        qsizetype length;
    };
    QByteArray m_bytes;
    std::vector<Span> m_spans;
};

// ---- Counting ----------------------------------------------------------------------

// guest index + "_" + result of a log line; views into the LogLines it came from.
struct VisitKey {
    QByteArrayView guest;
    QByteArrayView result;
    QString text() const;
    bool operator==(const VisitKey& other) const { return guest == other.guest && result == other.result; }
};
size_t qHash(const VisitKey& key, size_t seed = 0) noexcept;

constexpr int kDaySlots = 32;  // day of month 0 to 31
constexpr int kHourSlots = 25; // hour 0 to 24

struct LogCounts {
    qint64 checks = 0;                                               // GG
    qint64 admitted = 0;                                             // GE
    qint64 refused = 0;                                              // GS
    qint64 withoutBlock = 0;                                         // GOS
    qint64 withBlock = 0;                                            // GMS
    qint64 unique() const { return qsizetype(gastlist.size()); }     // GG2
    qint64 returning() const { return qsizetype(gastwlist.size()); } // GW

    // gastlist: every key once, in the order of first occurrences; gastwlist: every
    // key seen at least twice, in the order of second occurrences.
    QList<VisitKey> gastlist;
    QList<VisitKey> gastwlist;

    std::array<qint64, kDaySlots> admittedPerDay{};
    std::array<qint64, kDaySlots> refusedPerDay{};
    std::array<qint64, kHourSlots> checksPerHour{};
};

// Count_log over the lines of a month. The keys point into lines, which must outlive
// the result.
LogCounts countLog(const LogLines& lines);
LogCounts countLog(LogLines&& lines) = delete; // the keys would outlive their lines

// Checks per hour (0 to 23) of the lines whose date field is exactly date; hours
// outside 0 to 23 are left out.
std::array<qint64, 24> hourCountsOn(const LogLines& lines, QStringView date);
// The same for several dates in one pass: one row per date.
QList<std::array<qint64, 24>> hourCountsOn(const LogLines& lines, const QStringList& dates);

// ---- Name lists --------------------------------------------------------------------

enum class NameGroup { All, Blocked, NotBlocked, Returning }; // GG2, GMS, GOS, GW

struct NameList {
    QString heading; // Ntxt
    QStringList lines;
};

// The list behind a counter: the names of the keys that pass the group's filter
// whose guest is in guests (family name, first names, birth date, with their real
// letters), then, when some are not, a line of dashes and "<n> Spieler aus anderen
// Filialen".
NameList nameList(NameGroup group, const LogCounts& counts, const GuestList& guests);
// A guest's name as the list shows it: tokens as their letters, a field that is just
// "xy" (nothing typed) empty.
QString listedName(const DecodedGuest& guest);

// ---- Charts ------------------------------------------------------------------------

// "00:00" to "23:00".
QString hourLabel(int hour);
// The German weekday names of the date picker, Sunday first (1 to 7), spelled as
// the weekday picker spells them.
QString datePickerWeekday(int weekdayNumber);
// The weekday names of the weekday picker, Monday first.
const QStringList& weekdayPickerNames();
// The date picker's entries of a month: "05.08.2024, Montag - 2" for every day.
QStringList dateEntries(const LogPeriod& period);
// The dates (text before the first ",") of the entries holding "- " + w, where w is
// the weekday picker's row + 2 (Sunday 1).
QStringList weekdayDates(const QStringList& dateEntries, int weekdayRow);
// "Montag - 05 / 12 / 19 / 26.08.2024".
QString weekdayLabel(QStringView weekdayName, const QStringList& dates);

// An axis for counts up to maxValue: whole-number ticks.
struct CountAxis {
    qint64 max = 1;
    int tickCount = 2;
};
CountAxis countAxis(double maxValue);
// An axis for averages up to maxValue: ticks at a step of 1, 2, 2.5 or 5 times a
// power of ten (at most five steps), and as many decimals as the step needs, so no
// two labels read the same ("0,00 0,02 ... 0,10" for 3/31).
struct AverageAxis {
    double max = 1;
    int tickCount = 2;
    int decimals = 0;
};
AverageAxis averageAxis(double maxValue);
// The days of a period's month (30 for September), 31 when the period names none.
int daysInPeriod(const LogPeriod& period);

} // namespace korvalo
