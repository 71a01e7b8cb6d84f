// Draws the block panel and the special-character picker into PNG files, for the docs:
//   korvalo_grab_editing --base URL --account ID --folder NAME --out DIR [--row N]
//                        [--size WxH] [--today DD.MM.YYYY]
// writes DIR/block_panel.png (the main window, default 1366x768, with a guest of the
// branch in row N loaded and the block panel open for a play pause until a date) and
// DIR/picker.png (the picker window after choosing a letter).

#include "app/console_root.h"
#include "app/main_window.h"
#include "app/start_window.h"
#include "core/clock.h"
#include "records/char_picker_window.h"
#include "records/codec.h"
#include "records/record_editor.h"
#include "records/record_status.h"
#include "tests/support/grab_console.h"
#include "widgets/title_strip.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace korvalo;

namespace {

// The index number of a guest of the loaded branch with a block of the wanted kind,
// one with an end date when there is one; searching for it finds that guest alone.
QString guestWithBlock(const MainWindow& main, int kind) {
    QString withoutEnd;
    for (const DecodedGuest& guest : main.spielerdata()) {
        const std::optional<GuestRecord> record = guest.record();
        if (!record)
            continue;
        const QString& status = (*record)[FieldStatus];
        if (RecordStatus::parse(status).kind() != kind)
            continue;
        if (status.section(u';', 3, 3).size() == 10)
            return (*record)[FieldIndex];
        if (withoutEnd.isEmpty())
            withoutEnd = (*record)[FieldIndex];
    }
    return withoutEnd;
}

void settle() {
    QTest::qWait(150);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const test::GrabOptions options;
    const QCommandLineOption size(QStringLiteral("size"), QStringLiteral("window size"),
                                  QStringLiteral("WxH"), QStringLiteral("1366x768"));
    const QCommandLineOption today(QStringLiteral("today"), QStringLiteral("today's date"),
                                   QStringLiteral("DD.MM.YYYY"));
    options.addTo(parser, {size, today});
    parser.process(app);

    const QStringList wh = parser.value(size).split(u'x');
    const QSize windowSize(wh.value(0).toInt(), wh.value(1).toInt());
    if (windowSize.isEmpty())
        return 2;

    std::unique_ptr<Clock> clock;
    if (parser.isSet(today))
        clock = std::make_unique<FixedClock>(QDateTime(parseDate(parser.value(today)), QTime(10, 15)));
    else
        clock = std::make_unique<SystemClock>();
    test::GrabConsole console(*clock, options.accountConfig(parser));
    const ConsoleContext& context = console.context;

    const std::unique_ptr<MainWindow> mainWindow = buildMainWindow(context);
    MainWindow& main = *mainWindow;
    if (!main.Form_Load(StartWindow::versionLine()))
        return 1;
    attachEditing(main);
    main.Timer1_Timer();
    main.resize(windowSize);
    main.show();
    main.chooseBranch(parser.value(options.row).toInt());
    settle();

    // A guest with a self-declared play pause, opened as the operator does.
    const MainWindowUi& ui = main.ui();
    const QString index = guestWithBlock(main, int(BlockKind::PlayPause));
    if (index.isEmpty())
        return 3;
    ui.suchfeld->setText(index);
    QTest::keyClick(ui.suchfeld, Qt::Key_Return);
    settle();
    QTest::mouseClick(ui.sperr_butt, Qt::LeftButton);
    settle();

    const QDir target(parser.value(options.out));
    if (!main.grab().save(target.filePath(QStringLiteral("block_panel.png"))))
        return 4;

    // The picker, with a letter chosen for the family name.
    QTest::mouseClick(ui.Picture6, Qt::LeftButton);
    ui.datarecord[FieldFamilyName]->setFocus();
    auto* cUni = main.findChild<QPushButton*>(QStringLiteral("cUni"));
    QTest::mouseClick(cUni, Qt::LeftButton);
    auto* picker = main.findChild<CharPickerWindow*>(QStringLiteral("uniZ"));
    if (!picker)
        return 5;
    QTest::mouseClick(picker->ZeichenU(25), Qt::LeftButton);
    settle();
    if (!picker->grab().save(target.filePath(QStringLiteral("picker.png"))))
        return 6;
    return 0;
}
