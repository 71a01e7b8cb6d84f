/*
 * Builds an Auskunft: it finds every registration of one guest across the given branches, attaches
 * the journal records that belong to each, and lays the result out as numbered print pages.
 * buildGuestReport produces the GuestReport, and reportTitle and reportCoverText describe it.
 * reportPages feeds the report through PageFlow, which keeps a running vertical position in print
 * units and opens a new titled page whenever the next block would pass the foot.
 */
#include "audit/guest_report.h"

#include "audit/journal_guest.h"
#include "audit/journal_view.h"
#include "blocks/block_entry.h"
#include "blocks/guest_search.h"
#include "records/editor_rules.h"

namespace korvalo::journal {

namespace {

const QString kFont = QStringLiteral("Arial");
constexpr int kTitleSize = 14;
constexpr int kHeadSize = 11;
constexpr int kTextSize = 9;
constexpr int kLineStep = 125;
constexpr int kHeadStep = 190;
constexpr int kFirstLine = kPrintTop + kPrintLineStep + 60;
// The lowest start of a line: room breaks the page when a block's last line would start below
// this.
constexpr int kLastLine = kPrintTop + 37 * kPrintLineStep;
constexpr int kValueLeft = kPrintLeft + 1250;
constexpr int kIndent = kPrintLeft + 150;
// Characters of 9-point text a line holds from the left margin to the right one.
constexpr int kWrapWidth = 100;

QString nameOf(const GuestRecord& g) {
    // Trims both parts and then the whole, so a guest without first names yields just the family
    // name, with no leading space.
    return (g[FieldFirstNames].trimmed() + QLatin1Char(' ') + g[FieldFamilyName].trimmed()).trimmed();
}

// Words of text in lines of at most width characters (a longer word alone on its line).
QStringList wrapped(const QString& text, int width) {
    QStringList lines;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QString line;
        for (const QString& word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // Breaks only before a word, and only when the line already holds one, so a word
            // longer than width stays whole. At width 10, "ab cdefgh ij" becomes "ab cdefgh" (9)
            // and "ij", since 9 + 1 + 2 exceeds 10.
            if (!line.isEmpty() && line.size() + 1 + word.size() > width) {
                lines << line;
                line.clear();
            }
            line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
        }
        // Every paragraph ends with a push, even when it is empty, so empty text gives one empty
        // line and blank lines are kept.
        lines << line;
    }
    return lines;
}

// Lays out lines top to bottom over as many pages as they need; every page has the
// report's title at the top.
class PageFlow {
public:
    // Opening the first page here keeps m_pages non-empty, which every last() call below needs.
    explicit PageFlow(QString title) : m_title(std::move(title)) { newPage(); }

    void text(const QString& text, int size = kTextSize, int x = kPrintLeft, int step = kLineStep) {
        room(step);
        m_pages.last().items.append(PrintItem{text, kFont, size, x, m_y});
        m_y += step;
    }
    void pair(const QString& label, const QString& value) {
        // Values wrap 22 characters narrower than a full line. Room is asked for all of their
        // lines at once, so a label and its whole value land on one page, with the label beside
        // the first line.
        const QStringList values = wrapped(value, kWrapWidth - 22);
        room(kLineStep * int(values.size()));
        m_pages.last().items.append(PrintItem{label, kFont, kTextSize, kIndent, m_y});
        for (const QString& v : values) {
            m_pages.last().items.append(PrintItem{v, kFont, kTextSize, kValueLeft, m_y});
            m_y += kLineStep;
        }
    }
    void paragraph(const QString& text, int x = kPrintLeft) {
        // The width shrinks by one character per 40 units of indent. At kIndent + 150, which is
        // 300 units past kPrintLeft, lines hold 100 - 7 = 93 characters.
        for (const QString& line : wrapped(text, kWrapWidth - (x - kPrintLeft) / 40))
            this->text(line, kTextSize, x);
    }
    void heading(const QString& text) {
        room(kHeadStep + 3 * kLineStep); // never alone at the foot of a page
        // Adds half a step of space above the heading, inside the room already reserved.
        m_y += kLineStep / 2;
        this->text(text, kHeadSize, kPrintLeft, kHeadStep);
    }
    void gap() { m_y += kLineStep / 2; }
    QList<PrintPage> pages() const { return withPageNumbers(m_pages); }

private:
    void newPage() {
        PrintPage page;
        page.items.append(PrintItem{m_title, kFont, kTitleSize, kPrintLeft, kPrintTop});
        m_pages.append(page);
        m_y = kFirstLine;
    }
    void room(int height) {
        // A break needs m_y past kFirstLine, so a block taller than a whole page is placed on a
        // fresh page anyway instead of leaving a page with only its title.
        if (m_y + height > kLastLine + kLineStep && m_y > kFirstLine)
            newPage();
    }

    QString m_title;
    QList<PrintPage> m_pages;
    int m_y = 0;
};

QString historyLine(const Record& r) {
    const Entry& e = r.entry;
    // Shows the time in the offset it was written with and adds the block states only when they
    // differ, an empty state reading "keine". Then comes the outcome and, when set, the user.
    QString line =
        e.time.toOffsetFromUtc(e.time.offsetFromUtc()).toString(QStringLiteral("dd.MM.yyyy HH:mm")) +
        QStringLiteral(": ") + actionText(e);
    const QString before = blockStatusText(e.before);
    const QString after = blockStatusText(e.after);
    if (before != after) {
        line += QStringLiteral(" (Sperre vorher: %1; nachher: %2)")
                    .arg(before.isEmpty() ? QStringLiteral("keine") : before,
                         after.isEmpty() ? QStringLiteral("keine") : after);
    }
    line += QStringLiteral(" - ") + outcomeText(r);
    if (!e.user.isEmpty())
        line += QStringLiteral(", Benutzer ") + e.user;
    return line;
}

} // namespace

bool samePerson(const GuestRecord& a, const GuestRecord& b) {
    const auto same = [&](int field) {
        return searchFold(a[field].trimmed()) == searchFold(b[field].trimmed());
    };
    // A guest with an empty family name matches no one, not even another nameless record. The
    // birth date is compared as trimmed text, without folding.
    return !a[FieldFamilyName].trimmed().isEmpty() && same(FieldFamilyName) && same(FieldFirstNames) &&
           a[FieldBirthDate].trimmed() == b[FieldBirthDate].trimmed();
}

GuestReport buildGuestReport(const GuestReportInput& input) {
    GuestReport report;
    report.guestName = nameOf(input.guest);
    report.birthDate = input.guest[FieldBirthDate].trimmed();
    report.accountId = input.accountId;
    report.user = input.user;
    report.created = input.now;
    // Every branch is decoded with the key digit of the asking account.
    const int digit = accountKeyDigit(input.accountId);
    for (const BranchGuests& branch : input.branches) {
        for (const DecodedGuest& guest : branch.guests) {
            const LoadedGuest loaded = loadGuest(guest, digit);
            // A branch adds one ReportBranch per matching guest, so it can add several.
            if (!samePerson(input.guest, loaded.record))
                continue;
            ReportBranch found;
            found.key = branch.key;
            found.label = branch.label;
            found.fields = loaded.record;
            found.encodedIndex = loaded.serverKey;
            found.block = blockStatusOf(loaded.record);
            for (const Record& r : input.journal) {
                // Journal records join by encoded index. A record with no branch key goes to every
                // branch entry with that index, and journal order is kept.
                if (r.entry.guestIndex == found.encodedIndex &&
                    (r.entry.branchKey == branch.key || r.entry.branchKey.isEmpty()))
                    found.history.append(r);
            }
            report.branches.append(found);
        }
    }
    return report;
}

QString reportTitle(const GuestReport& report) {
    return QStringLiteral("Auskunft ") + report.guestName;
}

QString reportCoverText(const GuestReport& report) {
    const QString when = report.created.toString(QStringLiteral("dd.MM.yyyy"));
    QString branches;
    // The count sentence covers no registration, one, and several.
    if (report.branches.isEmpty())
        branches = QStringLiteral("Über diese Person ist in keiner Filiale etwas gespeichert.");
    else if (report.branches.size() == 1)
        branches = QStringLiteral("Die Person ist in einer Filiale registriert.");
    else
        branches = QStringLiteral("Die Person ist in %1 Filialen registriert.").arg(report.branches.size());
    return QStringLiteral(
               "Diese Auskunft nennt alle Angaben, die das Konto %1 über %2, geboren am %3, gespeichert hat: "
               "für jede Filiale, in der die Person mit gleichem Namen und Geburtsdatum registriert ist, "
               "jedes "
               "gespeicherte Feld, den Sperrstand und dessen Verlauf aus dem Änderungsprotokoll dieses "
               "Computers (wer wann eine Sperre eingetragen, geändert oder aufgehoben hat). %4\n"
               "Erstellt am %5 vom Benutzer %6.")
        .arg(report.accountId, report.guestName, report.birthDate, branches, when, report.user);
}

QList<PrintPage> reportPages(const GuestReport& report) {
    PageFlow flow(reportTitle(report));
    flow.paragraph(reportCoverText(report));
    flow.gap();
    flow.pair(QStringLiteral("Datum"), report.created.toString(QStringLiteral("dd.MM.yyyy HH:mm")));
    flow.pair(QStringLiteral("Konto"), report.accountId);
    flow.pair(QStringLiteral("Benutzer"), report.user);
    for (const ReportBranch& b : report.branches) {
        flow.heading(QStringLiteral("Filiale ") + b.key +
                     (b.label.isEmpty() ? QString() : QStringLiteral(" - ") + b.label));
        for (int f = 0; f < kGuestFieldCount; ++f) {
            // All fields are printed in field order, empty ones included, with the block reason
            // passed through shownReason.
            const QString& value = b.fields[size_t(f)];
            flow.pair(editor::fieldName(f), f == FieldBlockReason ? blockentry::shownReason(value) : value);
        }
        flow.pair(QStringLiteral("Sperrstand"),
                  b.block.isEmpty() ? QStringLiteral("keine Sperre") : blockStatusText(b.block));
        flow.gap();
        flow.text(QStringLiteral("Verlauf aus dem Änderungsprotokoll:"), kTextSize, kIndent);
        // An empty history is printed as "keine Einträge" under its caption.
        if (b.history.isEmpty())
            flow.text(QStringLiteral("keine Einträge"), kTextSize, kIndent + 150);
        for (const Record& r : b.history)
            flow.paragraph(historyLine(r), kIndent + 150);
    }
    return flow.pages();
}

} // namespace korvalo::journal
