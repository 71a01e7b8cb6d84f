// Draws the help window into a PNG file for the docs:
//   korvalo_grab_help --handbook FILE --out DIR [--section ANCHOR]
// DIR/hilfe.png at 1366x768: the handbook at the section (default: the block panel's).

#include "tests/support/grab_shots.h"
#include "widgets/help_window.h"
#include "widgets/translation.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>

#include <cstdio>

using namespace korvalo;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    installGermanTranslation(app);
    QCommandLineParser parser;
    // Handbook and out have no default and are checked below; section falls back to the anchor of
    // the block panel's heading.
    const QCommandLineOption handbookOption(QStringLiteral("handbook"), QStringLiteral("the handbook"),
                                            QStringLiteral("FILE"));
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("folder of the picture"),
                                       QStringLiteral("DIR"));
    const QCommandLineOption sectionOption(QStringLiteral("section"), QStringLiteral("anchor to show"),
                                           QStringLiteral("ANCHOR"),
                                           QStringLiteral("sperre-eintragen-ändern-und-aufheben"));
    parser.addOptions({handbookOption, outOption, sectionOption});
    parser.process(app);
    // A missing required option prints the usage and exits with 2, kept apart from 1, which means
    // the picture could not be written.
    if (!parser.isSet(handbookOption) || !parser.isSet(outOption)) {
        std::fputs("korvalo_grab_help --handbook FILE --out DIR [--section ANCHOR]\n", stderr);
        return 2;
    }
    const QDir out(parser.value(outOption));
    HelpWindow help;
    const QList<QSize> sizes{QSize(1366, 768)};
    // The lambda opens the handbook at the chosen section and waits 100 ms before the window is
    // grabbed; the only size asked for is 1366x768, and the picture is saved as hilfe.png in the
    // out folder.
    const bool saved = test::shootAtSizes(help, out, QStringLiteral("hilfe"), sizes, 200, [&] {
        help.showSection(parser.value(handbookOption), parser.value(sectionOption));
        QTest::qWait(100);
    });
    // Exits with 1 and names the full path of hilfe.png in out.
    if (!saved) {
        std::fprintf(stderr, "%s kann nicht geschrieben werden.\n",
                     qPrintable(out.filePath(QStringLiteral("hilfe.png"))));
        return 1;
    }
    return 0;
}
