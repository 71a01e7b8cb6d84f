/*
 * Turns the server's message names and listings into the window's two sorted lists, renders stored
 * messages for display, builds the names, texts and addmess queries of outgoing messages, and lays
 * out printed pages. A name is a row of "_"-separated fields that dateKey and nameField read by
 * position. readMessageListing sorts with messageNameLess, so the newest entry is last. Outgoing
 * text carries each line break as "_" plus a line feed, and messageBodyText turns that pair back
 * into a single break. Printing cuts each line by an estimated Arial width before placing it on
 * the pages.
 */
#include "messages/message_rules.h"

#include "core/cp1252.h"
#include "records/branch_registry.h"

#include <QStringTokenizer>

#include <algorithm>
#include <array>

namespace korvalo {

namespace {

const QString kMain = QStringLiteral("MAIN");
constexpr qsizetype kExtensionLength = 4; // ".ini"
// Counted without the ".ini", so entries of 8 characters or fewer are dropped.
constexpr qsizetype kShortestEntry = 9;
constexpr qsizetype kRulerLength = 74;
// The length guestIdentifierIn accepts after its "Oe" rewrite.
constexpr qsizetype kIdentifierLength = 24;

// Year, month, day, hour, minute of a name; -1 for a part that is no number.
std::array<int, 5> dateKey(QStringView name) {
    // A part stays -1 when the name has too few fields or the part is no number. For example,
    // "2024_8_5_9:7_MAIN_0_" gives {2024, 8, 5, 9, 7}.
    std::array<int, 5> key{-1, -1, -1, -1, -1};
    const auto number = [](QStringView text) {
        bool ok = false;
        const int value = text.toInt(&ok);
        // A negative number also counts as no number, so -1 stands for both a missing part and an
        // invalid one.
        return ok && value >= 0 ? value : -1;
    };
    int field = 0;
    for (QStringView part : QStringTokenizer(name, u'_')) {
        if (field < 3) {
            key[size_t(field)] = number(part);
        } else {
            // The fourth field holds "hour:minute". Without a colon both stay -1, and the loop
            // stops either way, so the fields after the time never reach the key.
            const qsizetype colon = part.indexOf(u':');
            if (colon >= 0) {
                key[3] = number(part.left(colon));
                key[4] = number(part.sliced(colon + 1));
            }
            break;
        }
        ++field;
    }
    return key;
}

// The field of a name, empty when it has fewer.
QString nameField(QStringView name, int index) {
    int field = 0;
    // The tokenizer keeps empty parts, so "a__b" has an empty field 1. The trailing "_" of
    // "..._MAIN_0_" yields an empty last field.
    for (QStringView part : QStringTokenizer(name, u'_')) {
        if (field == index)
            return part.toString();
        ++field;
    }
    return {};
}

} // namespace

// ---- Names and the listing -------------------------------------------------------------

bool isHeadOfficeMessage(QStringView name) {
    return nameField(name, 4) == kMain;
}

bool messageNameLess(const QString& a, const QString& b) {
    const std::array<int, 5> ka = dateKey(a);
    const std::array<int, 5> kb = dateKey(b);
    // Arrays compare part by part as numbers. So "2024_10_1_..." sorts after "2024_9_30_...",
    // although as text "1" comes before "9". A -1 part sorts before every valid number.
    if (ka != kb)
        return ka < kb;
    return a < b;
}

MessageLists readMessageListing(QStringView listing) {
    MessageLists lists;
    const QLatin1StringView br("<br>");
    QStringView rest = listing;
    for (int i = 0; i < kMaxListingEntries; ++i) {
        const qsizetype end = rest.indexOf(br);
        if (end < 0)
            break;
        const QStringView item = rest.left(end);
        // The last four characters are cut whatever they are; an item shorter than that becomes
        // empty and is then skipped.
        const QStringView entry = item.left(std::max<qsizetype>(0, item.size() - kExtensionLength));
        if (entry.size() >= kShortestEntry)
            (isHeadOfficeMessage(entry) ? lists.headOffice : lists.branches).append(entry.toString());
        // Moves past the "<br>" just used. Text after the last "<br>" is never taken because the
        // search above fails there.
        rest = rest.sliced(end + br.size());
    }
    std::sort(lists.headOffice.begin(), lists.headOffice.end(), messageNameLess);
    std::sort(lists.branches.begin(), lists.branches.end(), messageNameLess);
    return lists;
}

QString messageCountsText(qsizetype headOffice, qsizetype branches) {
    return QStringLiteral("Sie haben %1 ungelesene Nachrichten.\n%2 Nachrichten wurden von den Filialen "
                          "noch nicht gelesen.")
        .arg(headOffice)
        .arg(branches);
}

QString messageButtonCaption(qsizetype headOffice) {
    return QStringLiteral("Message Center\n%1 Nachrichten").arg(headOffice);
}

QString messageServerUnreachableText() {
    return QStringLiteral("Der Server ist nicht erreichbar - die Nachrichten konnten nicht abgerufen "
                          "werden.");
}

// ---- Showing a message -----------------------------------------------------------------

QString messageRuler() {
    return QString(kRulerLength, u'-');
}

QString paddedMessageTime(QStringView time) {
    // Example: "9:7" gives "09:07" and "18:00" stays "18:00". A text without a colon, or with a
    // part that is no number or is negative, comes back unchanged.
    const qsizetype colon = time.indexOf(u':');
    if (colon < 0)
        return time.toString();
    bool hourOk = false;
    bool minuteOk = false;
    const int hour = time.left(colon).toInt(&hourOk);
    const int minute = time.sliced(colon + 1).toInt(&minuteOk);
    if (!hourOk || !minuteOk || hour < 0 || minute < 0)
        return time.toString();
    return QStringLiteral("%1:%2").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
}

namespace {

// The recipient field of a name as the window shows it.
QString shownRecipient(QStringView name, const QStringList& branchRows) {
    const QString recipient = nameField(name, 4);
    if (recipient == kMain)
        return recipient;
    const QString key = nameField(name, 5);
    // A name without a key field skips the branch search and goes straight to the label fallback.
    if (!key.isEmpty()) {
        for (const QString& row : branchRows) {
            const std::optional<BranchEntry> entry = parseBranchEntry(row);
            if (entry && entry->key == key)
                return entry->postcode + u' ' + entry->name;
        }
    }
    // A branch no longer listed: its label as sent, the blanks back.
    QString shown = recipient;
    // "---" must be replaced before the single hyphens, so "60311---FRANKFURT-AM-MAIN" becomes
    // "60311 FRANKFURT AM MAIN" and not three blanks after the postcode.
    shown.replace(QStringLiteral("---"), QStringLiteral(" "));
    shown.replace(u'-', u' ');
    return shown;
}

} // namespace

QString messageHeader(QStringView name, const QStringList& branchRows) {
    const QString ruler = messageRuler();
    // The fields go day, month, year: "2024_8_5_9:7_..." starts the line "5.8.2024 - 09:07".
    return ruler + u'\n' + nameField(name, 2) + u'.' + nameField(name, 1) + u'.' + nameField(name, 0) +
           QStringLiteral(" - ") + paddedMessageTime(nameField(name, 3)) + QStringLiteral("  an  ") +
           shownRecipient(name, branchRows) + u'\n' + ruler + u'\n';
}

QString messageBodyText(QStringView stored) {
    QString text = stored.toString();
    // "%20" is decoded before the scan, so a decoded blank never counts as "_" or "\r".
    text.replace(QStringLiteral("%20"), QStringLiteral(" "));
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Example: "a_\r\nb" and "a_\nb" both give "a\nb", because the line feed after "_" is
        // consumed instead of adding a second break.
        if (c == u'_') {
            shown += u'\n';
            // A typed line break travels as "_" with its line feed after it.
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            else if (i + 2 < text.size() && text.at(i + 1) == u'\r' && text.at(i + 2) == u'\n')
                i += 2;
        } else if (c == u'\r') {
            // A bare "\r" and "\r\n" each become a single "\n".
            shown += u'\n';
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
        } else {
            shown += c;
        }
    }
    return shown;
}

QString messagePositionText(qsizetype position) {
    // Positions count from 0 and the text counts from 1: position 0 shows "Nr. 1".
    return QStringLiteral("Es wird Nachricht Nr. %1 angezeigt.").arg(position + 1);
}

// ---- Sending -----------------------------------------------------------------------------

MessageRecipient recipientOfBranchRow(QStringView row) {
    MessageRecipient to;
    if (const std::optional<BranchEntry> entry = parseBranchEntry(row)) {
        to.label = branchCaption(*entry);
        to.key = entry->key;
        return to;
    }
    // Fallback for a row parseBranchEntry rejects. "60311---X" gives the label "60311   X" with an
    // empty key, and a row without "---" is the label as it stands.
    const qsizetype sep = row.indexOf(QLatin1StringView("---"));
    to.label = sep < 0 ? row.toString()
                       : row.left(sep).toString() + QStringLiteral("   ") + row.sliced(sep + 3).toString();
    return to;
}

QString recipientCaption(const MessageRecipient& to) {
    // Keyless labels stay as they are, so a fallback row keeps its three blanks. Otherwise only
    // the first three-blank gap shrinks: "60311   X" becomes "60311 X".
    if (to.headOffice || to.key.isEmpty())
        return to.label;
    QString caption = to.label;
    const qsizetype gap = caption.indexOf(QStringLiteral("   "));
    if (gap >= 0)
        caption.replace(gap, 3, u' ');
    return caption;
}

QString branchRowCaption(QStringView row) {
    return recipientCaption(recipientOfBranchRow(row));
}

QString outgoingMessageName(const QDateTime& at, const MessageRecipient& to) {
    const QDate day = at.date();
    const QTime time = at.time();
    // Only the year is padded. At 2024-08-05 09:07 a head-office message gets
    // "2024_8_5_9:7_MAIN_0_", which dateKey reads back as numbers.
    const QString when = QStringLiteral("%1_%2_%3_%4:%5_")
                             .arg(day.year(), 4, 10, QLatin1Char('0'))
                             .arg(day.month())
                             .arg(day.day())
                             .arg(time.hour())
                             .arg(time.minute());
    if (to.headOffice)
        return when + QStringLiteral("MAIN_0_");
    // Example: the label "60311   X" with key "K1" gives "2024_8_5_9:7_60311---X_K1". Each blank
    // becomes a hyphen, and shownRecipient later reads "---" as one blank.
    return when + QString(to.label).replace(u' ', u'-') + u'_' + to.key;
}

QString outgoingMessageText(QStringView boxText) {
    QString text = boxText.toString();
    // Normalizing first keeps "\r\n" from becoming two breaks. "a\r\nb" ends as "a_\nb".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(QStringLiteral("\n"), QStringLiteral("_\n"));
    return text;
}

QString spelledOutForServer(QString text) {
    // Example: "Größe/2" gives "Groesse2". Every replacement yields ASCII, so the order of the
    // pairs does not matter.
    text.remove(u'/');
    static const std::pair<char16_t, const char*> kSpelled[] = {
        {u'\u00F6', "oe"}, {u'\u00FC', "ue"}, {u'\u00E4', "ae"}, {u'\u00DF', "ss"},
        {u'\u00D6', "Oe"}, {u'\u00DC', "Ue"}, {u'\u00C4', "Ae"}};
    for (const auto& [letter, spelled] : kSpelled)
        text.replace(QChar(letter), QLatin1StringView(spelled));
    return text;
}

QString messageSendQuery(const QString& accountId, const QDateTime& at, const MessageRecipient& to,
                         QStringView boxText) {
    return spelledOutForServer(accountId + u';' + outgoingMessageName(at, to) + u';' +
                               outgoingMessageText(boxText));
}

OutgoingMessage outgoingMessage(const QString& accountId, const QDateTime& at, const MessageRecipient& to,
                                QStringView boxText) {
    OutgoingMessage out;
    // The rewrite works on single characters, and ";" is unchanged. The joined query therefore
    // equals what messageSendQuery builds for the same input, while name and text stay at hand on
    // their own.
    out.name = spelledOutForServer(outgoingMessageName(at, to));
    out.text = spelledOutForServer(outgoingMessageText(boxText));
    out.query = spelledOutForServer(accountId) + u';' + out.name + u';' + out.text;
    return out;
}

QString storedMessageText(QStringView outgoingText) {
    // The round trip through Windows-1252 replaces the characters it cannot hold. Blanks are
    // escaped only after that.
    QString stored = fromCp1252(toCp1252(outgoingText));
    stored.replace(u' ', QStringLiteral("%20"));
    return stored;
}

QString sendAllSummary(int successes, int failures) {
    return QStringLiteral("Es wurden %1 Nachrichten erfolgreich versendet. %2 Fehler")
        .arg(successes)
        .arg(failures);
}

// ---- Word search ---------------------------------------------------------------------

std::optional<QString> guestIdentifierIn(QString word) {
    if (word.size() == kIdentifierLength + 2)
        word.replace(QStringLiteral("Oe"), QStringLiteral("\u00D6"));
    if (word.size() != kIdentifierLength)
        return std::nullopt;
    return word;
}

// ---- Printout --------------------------------------------------------------------------

namespace {

// A line cut into pieces that fit the width of a printed line, at a blank where there
// is one.
QStringList printedLines(QStringView line) {
    QStringList pieces;
    for (;;) {
        int width = 0;
        qsizetype fit = 0;
        // Greedy fit by estimated width. With 3600 and 56 per lowercase letter, 64 letters fit
        // (3584) and the 65th would make 3640.
        while (fit < line.size() &&
               width + messagePrintWidth(line.sliced(fit, 1)) <= kMessagePrintLineWidth) {
            width += messagePrintWidth(line.sliced(fit, 1));
            ++fit;
        }
        // The rest fits, and is appended after the loop. An empty line still yields one empty
        // piece, so a blank line takes a printed row.
        if (fit == line.size())
            break;
        // A blank right after the part that fits breaks there too.
        qsizetype cut = line.left(fit + 1).lastIndexOf(u' ');
        // With no blank, or only one at position 0, the cut is hard at the fit. It is at least one
        // character, so a single character wider than the line still lets the loop move on.
        if (cut <= 0)
            cut = qMax<qsizetype>(1, fit);
        pieces.append(line.left(cut).toString());
        line = line.sliced(cut);
        // The blank at the break starts no continuation line.
        if (line.startsWith(u' '))
            line = line.sliced(1);
    }
    pieces.append(line.toString());
    return pieces;
}

} // namespace

int messagePrintWidth(QStringView text) {
    static const QString narrow = QStringLiteral(" ijlIftr.,;:'!|-()[]/\"");
    static const QString wide = QStringLiteral("mwMW@%");
    int width = 0;
    for (const QChar c : text) {
        // Blanks count as narrow. The wide check runs before the capitals, so "M" and "W" count
        // 85, not 67. For example "Mi" is 85 + 28 = 113.
        if (narrow.contains(c))
            width += 28;
        else if (wide.contains(c))
            width += 85;
        else if (c.isUpper())
            width += 67;
        else
            width += 56;
    }
    return width;
}

QList<PrintPage> messagePrintPages(QStringView text) {
    const QString font = QStringLiteral("Arial");
    constexpr int kSize = 12;
    QList<PrintPage> pages{PrintPage{}};
    pages.last().items.append(PrintItem{QStringLiteral("Message Center - Nachricht:"), font, kSize,
                                        kPrintLeft, kMessagePrintTitleY});
    // The first text line sits at 900. Page one holds 54 lines (900 to 6200); each following page
    // starts at 750 without a title and holds 55 lines (750 to 6150).
    int y = kMessagePrintTitleY + 150;
    const auto put = [&](const QString& line) {
        // The check runs before a line is placed, so a line whose y passed 6200 opens the new
        // page.
        if (y > kMessagePrintLastY) {
            pages.append(PrintPage{});
            y = kMessagePrintTitleY;
        }
        pages.last().items.append(PrintItem{line, font, kSize, kPrintLeft, y});
        y += kMessagePrintLineStep;
    };

    QString all = text.toString();
    all.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    all.replace(u'\r', u'\n');
    QStringList lines = all.split(u'\n');
    // Example: "a\n" prints one line. An empty text prints only the title and "Ende:".
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the break after the last line starts none
    for (const QString& line : std::as_const(lines)) {
        for (const QString& piece : printedLines(line))
            put(piece);
    }
    // Leaves one empty row before "Ende:". The extra step can itself push "Ende:" onto a new page.
    y += kMessagePrintLineStep;
    put(QStringLiteral("Ende:"));
    return pages;
}

} // namespace korvalo
