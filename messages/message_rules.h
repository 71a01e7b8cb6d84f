#pragma once

#include "blocks/block_list_rules.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace korvalo {

// ---- Names and the listing ----------------------------------------------------------

// A message name on the server ("2024_8_5_9:7_MAIN_0_"): year, month, day,
// hour:minute, recipient (blanks as "-") and the branch key ("0" for MAIN), joined by
// "_". Its text file is the name + ".ini".

// At most this many entries of a listing are read; the rest is ignored.
inline constexpr int kMaxListingEntries = 15000;

// A message to the head office: its recipient field (the fifth, after the time) is
// exactly "MAIN". A branch whose label holds "MAIN" ("60311---FRANKFURT-AM-MAIN")
// is no head office.
bool isHeadOfficeMessage(QStringView name);

// The order of both lists: by the date and time in the name (year, month, day, hour,
// minute as numbers), ties by the whole name as text. The last entry is the newest.
bool messageNameLess(const QString& a, const QString& b);

// The two lists of the window: unread messages to the head office (List1) and
// messages the branches have not read yet (List2), each in messageNameLess order.
struct MessageLists {
    QStringList headOffice;
    QStringList branches;
};

// Reads the listing of readmess.cgi: names each followed by "<br>", every name with
// its ".ini". Entries of 8 characters or fewer (without the extension) are skipped;
// text after the last "<br>" is no entry.
MessageLists readMessageListing(QStringView listing);

// meldung: "Sie haben N ungelesene Nachrichten." and, on the next line, how many
// messages the branches have not read yet.
QString messageCountsText(qsizetype headOffice, qsizetype branches);
// The caption of the main window's button: "Message Center", then "N Nachrichten".
QString messageButtonCaption(qsizetype headOffice);
// meldung when the listing could not be fetched.
QString messageServerUnreachableText();

// ---- Showing a message -------------------------------------------------------------

// 74 hyphens, above and below every shown message.
QString messageRuler();
// Ruler, "D.M.YYYY - hh:mm  an  recipient" from the fields of the name, ruler; each
// line ends with a line break. The time is zero-padded ("18:00"); a branch
// recipient is shown as "postcode name": from the row of branchRows (branch list
// entries) with the name's key, else its field with the hyphens as blanks.
QString messageHeader(QStringView name, const QStringList& branchRows = {});
// "9:7" as "09:07"; a text that is no hour:minute stays as it is.
QString paddedMessageTime(QStringView time);
// The stored text as shown: "%20" is a blank and "_" a line break (line breaks
// travel as "_"; the line feed a typed line break keeps after its "_" adds none).
QString messageBodyText(QStringView stored);
// "Es wird Nachricht Nr. N angezeigt." for the entry at position (from 0).
QString messagePositionText(qsizetype position);

// ---- Sending -----------------------------------------------------------------------

// Who a message goes to: the head office, or a branch with its label (as Licname
// shows it) and its key.
struct MessageRecipient {
    bool headOffice = false;
    QString label;
    QString key;
};

// The recipient of a row of the branch list: label postcode + three blanks + name,
// key field 2. A row without a key gives an empty key.
MessageRecipient recipientOfBranchRow(QStringView row);
// How the window shows a recipient: a branch as "postcode name" (one blank), the
// other labels as they are.
QString recipientCaption(const MessageRecipient& to);
// A row of the branch list as the recipient picker lists it: "postcode name".
QString branchRowCaption(QStringView row);

// The name a message sent at `at` gets (year with four digits, month, day, hour and
// minute without leading zero): for the head office "...MAIN_0_", for a branch
// its label with "-" for every blank, then "_" and its key.
QString outgoingMessageName(const QDateTime& at, const MessageRecipient& to);

// The text of the box as it travels: every line break becomes "_" followed by a line
// feed.
QString outgoingMessageText(QStringView boxText);

// The whole query of addmess.cgi: account id, ";", the name, ";" (for a branch, a
// ";" directly after the key), then the text; with every "/" removed and ö ü ä ß Ö Ü
// Ä spelled out (oe, ue, ae, ss, Oe, Ue, Ae). Nothing else is changed here.
QString messageSendQuery(const QString& accountId, const QDateTime& at, const MessageRecipient& to,
                         QStringView boxText);
// A message as it goes out: its name, its text and the whole query, all spelled out.
struct OutgoingMessage {
    QString name;
    QString text;
    QString query;
};
OutgoingMessage outgoingMessage(const QString& accountId, const QDateTime& at, const MessageRecipient& to,
                                QStringView boxText);
// The file content the server keeps for an outgoing text: "%20" for every blank (the
// server keeps that escape), "?" for what Windows-1252 cannot hold.
QString storedMessageText(QStringView outgoingText);
// "/" removed, then the umlauts and ß spelled out.
QString spelledOutForServer(QString text);

// The box after Send_all: "Es wurden N Nachrichten erfolgreich versendet. M Fehler".
QString sendAllSummary(int successes, int failures);

// ---- Word search -------------------------------------------------------------------

// A double-clicked word as a guest identifier: a word of 26 characters gets "Ö" for
// every "Oe" first; exactly 24 characters then are an identifier, anything else none.
std::optional<QString> guestIdentifierIn(QString word);

// ---- Printout ------------------------------------------------------------------------

// The pages of a printed message: "Message Center - Nachricht:" at the top, every
// line of text below it (a line longer than the page is wide continues on the next
// printed line), "Ende:" after a gap. Arial 12 throughout, positions in 1/600 inch;
// a page that is full continues on the next.
QList<PrintPage> messagePrintPages(QStringView text);

inline constexpr int kMessagePrintTitleY = 750;
inline constexpr int kMessagePrintLineStep = 100;
// The lowest top of a printed line on an A4 page.
inline constexpr int kMessagePrintLastY = 6200;
// The width of a text as Arial draws it, roughly, in hundredths of the font size:
// narrow letters and punctuation 0.28, m and w 0.85, capitals 0.67, the rest 0.56.
int messagePrintWidth(QStringView text);
// The width a printed line may take before it continues on the next: 36 times the
// font size, which leaves room at the right edge of A4 also for a wider font
// standing in for Arial.
inline constexpr int kMessagePrintLineWidth = 3600;

} // namespace korvalo
