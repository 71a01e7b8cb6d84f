// A printout through the file fallback, read back from the PDF.

#include "blocks/block_list_rules.h"
#include "core/clock.h"
#include "io/local_folders.h"
#include "widgets/printer.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace korvalo;
using namespace Qt::StringLiterals;

namespace {

// The text of every page of a PDF; pages end with a form feed.
QStringList pdfPages(const QString& file) {
    // -layout keeps the column positions, UTF-8 keeps ä and Ş, and "-" sends the text to standard
    // output.
    QProcess pdftotext;
    pdftotext.start(u"pdftotext"_s, {u"-layout"_s, u"-enc"_s, u"UTF-8"_s, file, u"-"_s});
    // A timeout or a failed run gives no pages, so the page count check fails instead of hanging.
    if (!pdftotext.waitForFinished(30000) || pdftotext.exitCode() != 0)
        return {};
    QStringList pages = QString::fromUtf8(pdftotext.readAllStandardOutput()).split(u'\f');
    // The last page also ends with a form feed, leaving an empty piece after the split.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// The non-empty lines of a page, blanks at the ends removed.
QStringList lines(const QString& page) {
    QStringList out;
    // Blank lines are dropped, so the page counts below count only printed lines.
    for (const QString& line : page.split(u'\n')) {
        if (!line.trimmed().isEmpty())
            out << line.trimmed();
    }
    return out;
}

} // namespace

class TestPrinter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void printoutBecomesAPdf() {
        if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");

        QTemporaryDir root;
        QVERIFY(root.isValid());
        // The print folder lies under the temporary root, so each run starts without it.
        const LocalFolders folders(root.path());
        // A fixed clock fixes both the header date and the file name.
        FixedClock clock(QDateTime(QDate(2026, 12, 15), QTime(10, 11, 12)));
        // FileOnly sends the printout straight to a PDF file.
        SystemPrinter printer(folders, clock, u"Sperrliste"_s, SystemPrinter::Target::FileOnly);
        QImage logo(60, 20, QImage::Format_RGB32);
        logo.fill(Qt::darkBlue);
        printer.setLogo(logo);

        // 39 entries: 47 lines, 37 on the first page and 10 on the second.
        QStringList entries;
        for (int i = 1; i <= 39; ++i)
            entries << QString::fromUtf8("Gäst%1 Şule 01.01.1970 Köln").arg(i, 2, 10, QChar(u'0'));
        const QStringList printLines = branchBlockListLines(u"06108   Halle"_s, entries, clock.today());
        QCOMPARE(printLines.size(), 47);

        // The folder is missing before printing, so print must create it.
        QVERIFY(!QFileInfo::exists(folders.printFolder()));
        const PrintResult result = printer.print(blockListPages(printLines));
        QVERIFY2(result.done, qPrintable(result.error));
        QVERIFY(result.toFile);
        // The file name comes from the title and the clock's date and time.
        QCOMPARE(result.target, folders.printFolder() + u"Sperrliste_2026-12-15_10-11-12.pdf"_s);
        QVERIFY(QFileInfo::exists(result.target));

        const QStringList pages = pdfPages(result.target);
        QCOMPARE(pages.size(), 2);
        const QStringList first = lines(pages.at(0));
        const QStringList second = lines(pages.at(1));
        QCOMPARE(first.size(), 37);
        QCOMPARE(second.size(), 10);
        QCOMPARE(first.at(0), u"KORVALO - Spielerschutz - Sperrliste - vom 15.12.2026"_s);
        QCOMPARE(first.at(1), QString(141, u'-'));
        // The text tool may close up the three blanks of the branch caption.
        QCOMPARE(first.at(2).simplified(), u"der Filiale - 06108 Halle"_s);
        // Layout columns collapse when trimmed, so the header is compared as it comes out.
        QCOMPARE(first.at(4), u"Nachname Vorname Geburtstag Geburtsort"_s);
        QCOMPARE(first.at(6), QString::fromUtf8("Gäst01 Şule 01.01.1970 Köln"));
        QCOMPARE(first.at(36), QString::fromUtf8("Gäst31 Şule 01.01.1970 Köln"));
        QCOMPARE(second.at(0), QString::fromUtf8("Gäst32 Şule 01.01.1970 Köln"));
        QCOMPARE(second.at(7), QString::fromUtf8("Gäst39 Şule 01.01.1970 Köln"));
        QCOMPARE(second.at(8), QString(141, u'-'));
        QCOMPARE(second.at(9), u"Ende"_s);

        // A second printout in the same second does not replace the first.
        const PrintResult again = printer.print(blockListPages(printLines));
        QVERIFY(again.done);
        // A second printout in the same second gets the suffix _2, and the first file stays.
        QCOMPARE(again.target, folders.printFolder() + u"Sperrliste_2026-12-15_10-11-12_2.pdf"_s);
        QVERIFY(QFileInfo::exists(result.target));
    }

    void nothingToPrint() {
        QTemporaryDir root;
        const LocalFolders folders(root.path());
        FixedClock clock(QDateTime(QDate(2026, 12, 15), QTime(10, 11, 12)));
        SystemPrinter printer(folders, clock, u"Sperrliste"_s, SystemPrinter::Target::FileOnly);
        // An empty page list fails with an error message and creates no folder.
        const PrintResult result = printer.print({});
        QVERIFY(!result.done);
        QVERIFY(!result.error.isEmpty());
        QVERIFY(!QFileInfo::exists(folders.printFolder()));
    }
};

QTEST_MAIN(TestPrinter)
#include "tst_printer.moc"
