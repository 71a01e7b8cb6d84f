#include "logs/log_rules.h"

#include "core/cp1252.h"
#include "records/token_table.h"

#include <QHash>
#include <QLatin1StringView>

#include <cmath>

namespace korvalo {

namespace {

constexpr int kFirstYear = 2013;

QString entryFor(int month, int year) {
    return QString::number(month) + QStringLiteral(" / ") + QString::number(year);
}

} // namespace

// ---- Periods ---------------------------------------------------------------------

QStringList quickPeriodEntries(const QDate& today) {
    QStringList entries{QStringLiteral("laufender Monat"), QStringLiteral("letzter Monat"),
                        QStringLiteral("vorletzter Monat")};
    for (int i = today.month() - 3; i >= 1; --i)
        entries << entryFor(i, today.year());
    return entries;
}

std::optional<LogPeriod> quickPeriod(int row, QStringView entry, const QDate& today) {
    const int m = today.month();
    const int y = today.year();
    switch (row) {
    case 0:
        return LogPeriod{y, m};
    case 1:
        return m > 1 ? LogPeriod{y, m - 1} : LogPeriod{y - 1, 12};
    case 2:
        return m >= 3 ? LogPeriod{y, m - 2} : LogPeriod{y - 1, m + 10};
    default:
        break;
    }
    const qsizetype cut = entry.indexOf(QLatin1StringView(" / "));
    if (cut < 0)
        return std::nullopt;
    bool monthOk = false;
    bool yearOk = false;
    const int month = entry.first(cut).toInt(&monthOk);
    const int year = entry.sliced(cut + 3).toInt(&yearOk);
    if (!monthOk || !yearOk || month < 1 || month > 12)
        return std::nullopt;
    return LogPeriod{year, month};
}

QStringList yearEntries(const QDate& today) {
    QStringList years;
    for (int year = today.year() - 1; year >= kFirstYear; --year)
        years << QString::number(year);
    return years;
}

const QStringList& monthNames() {
    static const QStringList names{
        QStringLiteral("Januar"),  QStringLiteral("Februar"),  QStringLiteral("März"),
        QStringLiteral("April"),   QStringLiteral("Mai"),      QStringLiteral("Juni"),
        QStringLiteral("Juli"),    QStringLiteral("August"),   QStringLiteral("September"),
        QStringLiteral("Oktober"), QStringLiteral("November"), QStringLiteral("Dezember")};
    return names;
}

QString periodLabel(const LogPeriod& period) {
    return QStringLiteral("Monat - ") + entryFor(period.month, period.year);
}

std::optional<LogPeriod> parsePeriodLabel(QStringView label) {
    const qsizetype slash = label.indexOf(u'/');
    if (slash < 0)
        return std::nullopt;
    // "... 8 / 2024": the number ends at the blank before the slash.
    if (slash < 2 || label[slash - 1] != u' ')
        return std::nullopt;
    qsizetype from = slash - 1;
    while (from > 0 && label[from - 1].isDigit() && slash - 1 - from < 2)
        --from;
    bool monthOk = false;
    const int month = label.sliced(from, slash - 1 - from).toInt(&monthOk);
    if (slash + 6 > label.size() || label[slash + 1] != u' ')
        return std::nullopt;
    bool yearOk = false;
    const int year = label.sliced(slash + 2, 4).toInt(&yearOk);
    if (!monthOk || !yearOk || month < 1 || month > 12)
        return std::nullopt;
    return LogPeriod{year, month};
}

QString logFilePath(const LogPeriod& period, QStringView branchKey) {
    return QStringLiteral("log/%1_%2_").arg(period.year).arg(period.month) + branchKey.toString() +
           QStringLiteral(".ini");
}

// ---- Lines -----------------------------------------------------------------------

int leadingNumber(QStringView field) {
    const QStringView two = field.first(qMin<qsizetype>(2, field.size()));
    qsizetype i = 0;
    while (i < two.size() && two[i] == u' ')
        ++i;
    bool negative = false;
    if (i < two.size() && (two[i] == u'-' || two[i] == u'+')) {
        negative = two[i] == u'-';
        ++i;
    }
    int value = 0;
    while (i < two.size() && two[i] >= u'0' && two[i] <= u'9') {
        value = value * 10 + (two[i].unicode() - u'0');
        ++i;
    }
    return negative ? -value : value;
}

bool isLogLine(QStringView line) {
    return line.size() > 10 && !line.contains(u'<');
}

QStringView logField(QStringView line, int index) {
    qsizetype from = 0;
    for (int i = 0; i < index; ++i) {
        const qsizetype next = line.indexOf(u'_', from);
        if (next < 0)
            return {};
        from = next + 1;
    }
    const qsizetype end = line.indexOf(u'_', from);
    return end < 0 ? line.sliced(from) : line.sliced(from, end - from);
}

LogLines LogLines::fromFileBytes(QByteArrayView bytes) {
    LogLines lines;
    lines.m_text = fromCp1252(bytes);
    const QStringView text(lines.m_text);
    lines.m_spans.reserve(size_t(bytes.size() / 40 + 1));
    qsizetype from = 0;
    const qsizetype size = text.size();
    const char16_t* data = text.utf16();
    while (from < size) {
        qsizetype end = from;
        bool markup = false;
        while (end < size && data[end] != u'\n' && data[end] != u'\r') {
            markup = markup || data[end] == u'<';
            ++end;
        }
        if (end - from > 10 && !markup)
            lines.m_spans.push_back({from, end - from});
        if (end < size && data[end] == u'\r' && end + 1 < size && data[end + 1] == u'\n')
            ++end;
        from = end + 1;
    }
    return lines;
}

LogLines LogLines::fromLines(const QStringList& lines) {
    QString joined = lines.join(u'\n');
    return fromFileBytes(toCp1252(joined));
}

QStringList LogLines::toStringList() const {
    QStringList out;
    out.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        out << at(i).toString();
    return out;
}

// ---- Counting ----------------------------------------------------------------------

size_t qHash(const VisitKey& key, size_t seed) noexcept {
    return qHashMulti(seed, key.guest, key.result);
}

namespace {

// The four fields a line is counted by; missing ones are empty.
struct LineFields {
    QStringView guest;
    QStringView date;
    QStringView time;
    QStringView result;
};

LineFields splitLine(QStringView line) {
    LineFields f;
    QStringView* slots[] = {&f.guest, &f.date, &f.time, &f.result};
    qsizetype from = 0;
    for (int i = 0; i < 4; ++i) {
        const qsizetype end = line.indexOf(u'_', from);
        if (end < 0) {
            *slots[i] = line.sliced(from);
            break;
        }
        *slots[i] = line.sliced(from, end - from);
        from = end + 1;
    }
    return f;
}

bool isAdmitted(QStringView result) {
    return result.size() == 1 && result[0] == u'1';
}
bool isRefused(QStringView result) {
    return result.size() == 1 && result[0] == u'0';
}

} // namespace

LogCounts countLog(const LogLines& lines) {
    LogCounts c;
    c.checks = lines.size();
    // How often each key was seen: 1 once, 2 from the second time on.
    QHash<VisitKey, int> seen;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const LineFields f = splitLine(lines.at(i));
        const bool admitted = isAdmitted(f.result);
        const bool refused = isRefused(f.result);
        const int day = leadingNumber(f.date);
        if (day >= 0 && day < kDaySlots) {
            if (admitted)
                ++c.admittedPerDay[size_t(day)];
            else if (refused)
                ++c.refusedPerDay[size_t(day)];
        }
        const int hour = leadingNumber(f.time);
        if (hour >= 0 && hour < kHourSlots)
            ++c.checksPerHour[size_t(hour)];
        if (admitted)
            ++c.admitted;
        else if (refused)
            ++c.refused;

        const VisitKey key{f.guest, f.result};
        auto it = seen.find(key);
        if (it == seen.end()) {
            seen.insert(key, 1);
            c.gastlist.append(key);
        } else if (*it == 1) {
            *it = 2;
            c.gastwlist.append(key);
        }
    }
    for (const VisitKey& key : std::as_const(c.gastlist)) {
        if (isAdmitted(key.result))
            ++c.withoutBlock;
        else if (isRefused(key.result))
            ++c.withBlock;
    }
    return c;
}

std::array<qint64, 24> hourCountsOn(const LogLines& lines, QStringView date) {
    return hourCountsOn(lines, QStringList{date.toString()}).value(0);
}

QList<std::array<qint64, 24>> hourCountsOn(const LogLines& lines, const QStringList& dates) {
    QList<std::array<qint64, 24>> counts(dates.size(), std::array<qint64, 24>{});
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const LineFields f = splitLine(lines.at(i));
        for (qsizetype j = 0; j < dates.size(); ++j) {
            if (f.date != dates.at(j))
                continue;
            const int hour = leadingNumber(f.time);
            if (hour >= 0 && hour < 24)
                ++counts[j][size_t(hour)];
        }
    }
    return counts;
}

// ---- Name lists --------------------------------------------------------------------

QString listedName(const DecodedGuest& guest) {
    const auto shown = [](QStringView field) {
        if (field == QLatin1StringView("xy"))
            return QString();
        return mayHoldToken(field) ? Decode_Tokens(field) : field.toString();
    };
    return shown(guest.field(FieldFamilyName)) + u' ' + shown(guest.field(FieldFirstNames)) + u' ' +
           shown(guest.field(FieldBirthDate));
}

NameList nameList(NameGroup group, const LogCounts& counts, const GuestList& guests) {
    NameList list;
    int dashes = 27;
    const QList<VisitKey>* source = &counts.gastlist;
    switch (group) {
    case NameGroup::All:
        list.heading = QStringLiteral("Namen - Gäste - ALLE");
        dashes = 47;
        break;
    case NameGroup::Blocked:
        list.heading = QStringLiteral("Namen - gesperrte Gäste");
        break;
    case NameGroup::NotBlocked:
        list.heading = QStringLiteral("Namen - Gäste nicht gesperrt");
        break;
    case NameGroup::Returning:
        list.heading = QStringLiteral("Namen - wiederkehrende Gäste");
        source = &counts.gastwlist;
        break;
    }

    // The first guest of each index number.
    QHash<QStringView, qsizetype> byIndex;
    byIndex.reserve(guests.size());
    for (qsizetype i = 0; i < guests.size(); ++i) {
        const QStringView index = guests.at(i).index();
        if (!byIndex.contains(index))
            byIndex.insert(index, i);
    }

    qint64 wanted = 0;
    for (const VisitKey& key : *source) {
        if (group == NameGroup::Blocked && !isRefused(key.result))
            continue;
        if (group == NameGroup::NotBlocked && !isAdmitted(key.result))
            continue;
        ++wanted;
        const auto found = byIndex.constFind(key.guest);
        if (found != byIndex.cend())
            list.lines << listedName(guests.at(*found));
    }
    const qint64 found = list.lines.size();
    if (found < wanted) {
        list.lines << QString(dashes, u'-');
        list.lines << QString::number(wanted - found) + QStringLiteral(" Spieler aus anderen Filialen");
    }
    return list;
}

// ---- Charts ------------------------------------------------------------------------

QString hourLabel(int hour) {
    return QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0'));
}

QString datePickerWeekday(int weekdayNumber) {
    static const QStringList names{QStringLiteral("Sonntag"),    QStringLiteral("Montag"),
                                   QStringLiteral("Dienstag"),   QStringLiteral("Mittwoch"),
                                   QStringLiteral("Donnerstag"), QStringLiteral("Freitag"),
                                   QStringLiteral("Samtag")};
    return names.value(weekdayNumber - 1);
}

const QStringList& weekdayPickerNames() {
    static const QStringList names{QStringLiteral("Montag"),   QStringLiteral("Dienstag"),
                                   QStringLiteral("Mittwoch"), QStringLiteral("Donnerstag"),
                                   QStringLiteral("Freitag"),  QStringLiteral("Samstag"),
                                   QStringLiteral("Sonntag")};
    return names;
}

QStringList dateEntries(const LogPeriod& period) {
    QStringList entries;
    for (int d = 1; d <= 31; ++d) {
        const QDate date(period.year, period.month, d);
        if (!date.isValid())
            break;
        // Qt counts Monday 1 to Sunday 7; the picker Sunday 1 to Saturday 7.
        const int number = date.dayOfWeek() % 7 + 1;
        entries << date.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(", ") +
                       datePickerWeekday(number) + QStringLiteral(" - ") + QString::number(number);
    }
    return entries;
}

QStringList weekdayDates(const QStringList& dateEntries, int weekdayRow) {
    int w = weekdayRow + 2;
    if (w > 7)
        w -= 7;
    const QString mark = QStringLiteral("- ") + QString::number(w);
    QStringList dates;
    for (const QString& entry : dateEntries) {
        if (entry.contains(mark))
            dates << entry.left(entry.indexOf(u','));
    }
    return dates;
}

QString weekdayLabel(QStringView weekdayName, const QStringList& dates) {
    QString label = weekdayName.toString() + QStringLiteral(" - ");
    for (qsizetype i = 0; i + 1 < dates.size(); ++i)
        label += dates.at(i).left(2) + QStringLiteral(" / ");
    if (!dates.isEmpty())
        label += dates.last();
    return label;
}

CountAxis countAxis(double maxValue) {
    const double top = std::ceil(qMax(1.0, maxValue));
    // The smallest step of 1, 2, 5 times a power of ten that needs at most 10 steps.
    qint64 step = 1;
    for (qint64 power = 1;; power *= 10) {
        const qint64 candidates[] = {power, power * 2, power * 5};
        bool done = false;
        for (qint64 c : candidates) {
            if (top / double(c) <= 10.0) {
                step = c;
                done = true;
                break;
            }
        }
        if (done)
            break;
    }
    const qint64 steps = qint64(std::ceil(top / double(step)));
    return CountAxis{steps * step, int(steps) + 1};
}

} // namespace korvalo
