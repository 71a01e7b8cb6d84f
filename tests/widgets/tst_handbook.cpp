// The handbook and the help window: where the program finds the handbook, the box
// when it finds none, the pictures and sections the handbook must hold, and the help
// window at a section with its pictures.

#include "core/handbook.h"
#include "tests/support/handbook_view.h"
#include "widgets/dialogs.h"
#include "widgets/help_window.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

using namespace korvalo;
using namespace korvalo::test;
using namespace Qt::StringLiterals;

namespace {

// Every match of pattern's first group in text.
QStringList captures(const QString& text, const QString& pattern) {
    QStringList found;
    QRegularExpressionMatchIterator it = QRegularExpression(pattern).globalMatch(text);
    while (it.hasNext())
        found << it.next().captured(1);
    return found;
}

void writeFile(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("# Handbuch\n");
}

} // namespace

class TestHandbook : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() {
        setHandbookPlaces({});
        Dialogs::reset();
        delete openHelpWindow();
    }

    // The program in /usr/lib/korvalo (the package), in PREFIX/bin or in build/bin
    // finds the handbook next to itself or in the share/korvalo its installation or
    // the build tree puts there; next to the program comes first.
    void findsTheHandbook_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("found");
        // The program folder is usr/lib/korvalo below a temporary root.
        QTest::newRow("next to the program")
            << QStringList{u"usr/lib/korvalo/HANDBUCH.md"_s} << u"usr/lib/korvalo/HANDBUCH.md"_s;
        QTest::newRow("prefix or build tree: ../share/korvalo")
            << QStringList{u"usr/lib/share/korvalo/HANDBUCH.md"_s} << u"usr/lib/share/korvalo/HANDBUCH.md"_s;
        QTest::newRow("package: /usr/share/korvalo")
            << QStringList{u"usr/share/korvalo/HANDBUCH.md"_s} << u"usr/share/korvalo/HANDBUCH.md"_s;
        QTest::newRow("next to the program before the package's")
            << QStringList{u"usr/share/korvalo/HANDBUCH.md"_s, u"usr/lib/korvalo/HANDBUCH.md"_s}
            << u"usr/lib/korvalo/HANDBUCH.md"_s;
        QTest::newRow("a folder of the name is no handbook")
            << QStringList{u"usr/lib/korvalo/HANDBUCH.md/x"_s} << QString();
        QTest::newRow("nowhere") << QStringList{u"usr/share/doc/HANDBUCH.md"_s} << QString();
    }
    void findsTheHandbook() {
        QFETCH(QStringList, files);
        QFETCH(QString, found);
        QTemporaryDir root;
        for (const QString& file : files)
            writeFile(root.filePath(file));
        const QString program = root.filePath(u"usr/lib/korvalo"_s);
        QDir().mkpath(program);
        QCOMPARE(findHandbook(handbook::handbookPlaces(program)),
                 found.isEmpty() ? QString() : root.filePath(found));
    }

    // Without a handbook F1 opens no window but a "Fehler" box naming every place
    // looked at.
    void missingHandbookNamesThePlaces() {
        QTemporaryDir root;
        const QStringList places{root.filePath(u"a/HANDBUCH.md"_s), root.filePath(u"b/HANDBUCH.md"_s)};
        setHandbookPlaces(places);
        QList<Dialogs::Message> boxes;
        Dialogs::setMessageHandler([&](const Dialogs::Message& box) {
            boxes << box;
            return true;
        });
        handbookOnF1();
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::keyClick(&window, Qt::Key_F1);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].kind, Dialogs::Kind::Error);
        QCOMPARE(boxes[0].title, u"Fehler"_s);
        for (const QString& place : places)
            QVERIFY2(boxes[0].text.contains(QDir::toNativeSeparators(place)), qPrintable(boxes[0].text));
        QVERIFY(!openHelpWindow());
    }

    // Every picture the handbook names is there and is a picture; every window with a
    // section of its own and every link of the handbook leads to a heading of it.
    void handbookHoldsItsPicturesAndSections() {
        const QString text = sourceHandbookText();
        QVERIFY(!text.isEmpty());
        const QStringList pictures = captures(text, uR"(!\[[^\]]*\]\(([^)\s]+)\))"_s);
        QVERIFY(pictures.size() >= 10);
        const QDir docs = QFileInfo(sourceHandbook()).absoluteDir();
        for (const QString& picture : pictures)
            QVERIFY2(!QImage(docs.filePath(picture)).isNull(), qPrintable(picture));

        const QStringList anchors = handbook::headingAnchors(text);
        QCOMPARE(QSet<QString>(anchors.begin(), anchors.end()).size(), anchors.size());
        for (const handbook::WindowSection& section : handbook::windowSections())
            QVERIFY2(anchors.contains(section.anchor), qPrintable(section.name + u" -> "_s + section.anchor));
        const QStringList links = captures(text, uR"(\]\(#([^)]+)\))"_s);
        QVERIFY(links.size() >= 18);
        for (const QString& link : links)
            QVERIFY2(anchors.contains(link), qPrintable(link));
    }

    // Anchors as the hosting site makes them from headings, so links into the
    // handbook work there and in the help window alike.
    void headingAnchors_data() {
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("anchor");
        QTest::newRow("words") << u" Gast suchen und Ergebnis lesen "_s
                               << u"gast-suchen-und-ergebnis-lesen"_s;
        QTest::newRow("umlauts, comma")
            << u"Sperre eintragen, ändern und aufheben"_s << u"sperre-eintragen-ändern-und-aufheben"_s;
        QTest::newRow("brackets") << u"Einstellungen der Zentrale (Main)"_s
                                  << u"einstellungen-der-zentrale-main"_s;
        QTest::newRow("dash between blanks") << u"Message - Center"_s << u"message---center"_s;
        QTest::newRow("hyphen, underscore") << u"ID-Konsole svr_Main"_s << u"id-konsole-svr_main"_s;
    }
    void headingAnchors() {
        QFETCH(QString, heading);
        QFETCH(QString, anchor);
        QCOMPARE(handbook::headingAnchor(heading), anchor);
        QCOMPARE(
            handbook::headingAnchors(u"Text\r\n## "_s + heading + u"\r\n```\n# kein Titel\n```\n#nah\n"_s),
            QStringList{anchor});
    }

    // The help window opens the handbook at a section, with its pictures loaded
    // and none wider than the view; a link of the contents leads to its section.
    void helpWindowShowsSectionAndPictures() {
        HelpWindow help;
        help.resize(1000, 700);
        help.show();
        QVERIFY(QTest::qWaitForWindowExposed(&help));
        help.showSection(sourceHandbook(), u"sperrlisten-drucken"_s);
        QTextBrowser& browser = *help.browser();
        QCOMPARE(browser.source().fragment(), u"sperrlisten-drucken"_s);
        QVERIFY(viewAtAnchor(browser, u"sperrlisten-drucken"_s));

        int pictures = 0;
        for (QTextBlock block = browser.document()->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                if (!format.isImageFormat())
                    continue;
                ++pictures;
                const QTextImageFormat picture = format.toImageFormat();
                const QVariant image =
                    browser.document()->resource(QTextDocument::ImageResource, QUrl(picture.name()));
                QVERIFY2(!image.value<QImage>().isNull(), qPrintable(picture.name()));
                const qreal shown = picture.width() > 0 ? picture.width() : image.value<QImage>().width();
                QVERIFY2(shown <= browser.viewport()->width(), qPrintable(picture.name()));
            }
        }
        QVERIFY(pictures >= 10);

        browser.setSource(browser.source().resolved(QUrl(u"#auswertungen-logfile"_s)));
        QVERIFY(viewAtAnchor(browser, u"auswertungen-logfile"_s));
    }
};

QTEST_MAIN(TestHandbook)
#include "tst_handbook.moc"
