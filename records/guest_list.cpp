#include "records/guest_list.h"

#include "blocks/record_status.h"
#include "core/cp1252.h"
#include "records/branch_registry.h"
#include "records/token_table.h"

namespace korvalo {

namespace {

constexpr qsizetype kMinLineLength = 11; // shorter lines are no records
constexpr qsizetype kResultGap = 40;

const QString& resultGap() {
    static const QString gap(kResultGap, u' ');
    return gap;
}

// One line of the file as text: "%20" turned into a blank. Windows-1252 is one byte
// per character, so the lengths tested on the bytes are the lengths of the text.
QString lineText(QByteArrayView line) {
    if (!line.contains(QByteArrayView("%20")))
        return fromCp1252(line);
    QByteArray bytes = line.toByteArray();
    bytes.replace(QByteArrayView("%20"), QByteArrayView(" "));
    return fromCp1252(bytes);
}

// Identical texts lie next to each other in a sorted list.
void dropAdjacentDuplicates(QStringList& sorted) {
    if (sorted.size() < 2)
        return;
    qsizetype kept = 1;
    for (qsizetype i = 1; i < sorted.size(); ++i) {
        if (sorted.at(i) != sorted.at(kept - 1)) {
            if (i != kept)
                sorted[kept] = std::move(sorted[i]);
            ++kept;
        }
    }
    sorted.resize(kept);
}

QString withoutXy(const QString& field) {
    return field == QLatin1StringView("xy") ? QString() : field;
}

} // namespace

QStringList readRawLines(QByteArrayView fileBytes) {
    QStringList lines;
    const char* data = fileBytes.data();
    const qsizetype n = fileBytes.size();
    qsizetype start = 0;
    while (start < n) {
        qsizetype end = start;
        while (end < n && data[end] != '\r' && data[end] != '\n')
            ++end;
        const QByteArrayView line(data + start, end - start);
        if (line.size() >= kMinLineLength) {
            if (line.contains('<'))
                break; // the rest is an error page
            lines.append(lineText(line));
        }
        if (end >= n)
            break;
        start = end + ((data[end] == '\r' && end + 1 < n && data[end + 1] == '\n') ? 2 : 1);
    }
    sortListTexts(lines);
    dropAdjacentDuplicates(lines);
    return lines;
}

DecodedGuests decodeGuestList(const QStringList& rawLines, int accountDigit) {
    DecodedGuests result;
    result.guests.reserve(rawLines.size());
    for (const QString& line : rawLines) {
        std::optional<QString> listLine = Decode_RecordLine(line, accountDigit);
        if (listLine)
            result.guests.append(std::move(*listLine));
        else
            ++result.skipped;
    }
    sortListTexts(result.guests);
    return result;
}

QString displayText(const GuestRecord& record) {
    QString text = record[FieldFamilyName] + u' ' + record[FieldFirstNames] + u' ' +
                   withoutXy(record[FieldBirthDate]) + u' ' + withoutXy(record[FieldTown]);
    text = Decode_Tokens(text);
    text.remove(QLatin1StringView("xy"));
    return text;
}

QString resultEntry(const QString& display, const QString& index) {
    return display + resultGap() + index;
}

// The index follows the last run of 40 blanks: a display text may end in a blank
// (no town), the index number holds none.
QString resultEntryIndex(QStringView entry) {
    const qsizetype gap = entry.lastIndexOf(QStringView(resultGap()));
    if (gap < 0)
        return {};
    return entry.sliced(gap + kResultGap).toString();
}

QString resultEntryDisplay(QStringView entry) {
    const qsizetype gap = entry.lastIndexOf(QStringView(resultGap()));
    if (gap < 0)
        return entry.toString();
    return entry.first(gap).toString();
}

GuestViewLists buildGuestViewLists(const QStringList& guests, const QDate& today) {
    GuestViewLists lists;
    lists.results.reserve(guests.size());
    for (const QString& line : guests) {
        const std::optional<GuestRecord> record = splitListLine(line);
        if (!record)
            continue;
        const QString display = displayText(*record);
        if (display.size() <= 10)
            continue;
        lists.results.append(resultEntry(display, (*record)[FieldIndex]));
        if (isBlockInForce((*record)[FieldStatus], today))
            lists.blocked.append(display);
    }
    sortListTexts(lists.results);
    sortListTexts(lists.blocked);
    return lists;
}

} // namespace korvalo
