// Draws the main window into PNG files for the docs:
//   korvalo_grab_console --base URL --account ID --folder NAME --out DIR [--row N]
//                        [--pictures DIR]
// Each picture at 1366x768 (NAME.png), 1920x1080 (NAME_1920.png), and at the small
// sizes 1280x720 (NAME_1280.png) and 1024x600 (NAME_1024.png):
//   main_window    the branch in row N just chosen,
//   block_list     its block list shown,
//   blocked_guest  a blocked guest of it loaded (one with a block reason, and with a
//                  picture in the --pictures folder when there is one).

#include "app/console_root.h"
#include "app/main_window.h"
#include "app/start_window.h"
#include "core/clock.h"
#include "io/profile_store.h"
#include "records/codec.h"
#include "records/guest_list.h"
#include "records/record_status.h"
#include "tests/support/grab_console.h"
#include "tests/support/grab_shots.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QStringListModel>
#include <QTest>
#include <algorithm>

using namespace korvalo;

namespace {

// The index number of a guest of the loaded branch whose block is in force, with a
// reason; one with a picture when there is one.
QString blockedGuestToShow(const MainWindow& main, const QString& pictures, const QDate& today) {
    QString withoutPicture;
    for (const DecodedGuest& guest : main.spielerdata()) {
        const std::optional<GuestRecord> record = guest.record();
        if (!record || (*record)[FieldBlockReason].size() < 3 ||
            RecordStatus::parse((*record)[FieldStatus]).readableKind().value_or(0) == 0 ||
            !isBlockInForce((*record)[FieldStatus], today))
            continue;
        const QString index = (*record)[FieldIndex];
        if (!pictures.isEmpty() && QFileInfo::exists(pictures + u'/' + index + QStringLiteral(".jpg")))
            return index;
        if (withoutPicture.isEmpty())
            withoutPicture = index;
    }
    return withoutPicture;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const test::GrabOptions options;
    const QCommandLineOption pictures(QStringLiteral("pictures"), QStringLiteral("guest picture folder"),
                                      QStringLiteral("DIR"));
    options.addTo(parser, {pictures});
    parser.process(app);

    SystemClock clock;
    test::GrabConsole console(clock, options.accountConfig(parser));
    const ConsoleContext& context = console.context;
    const QString pictureFolder =
        parser.isSet(pictures) ? QDir(parser.value(pictures)).absolutePath() : QString();
    if (!pictureFolder.isEmpty())
        ProfileStore::Write_Profile(context.folders.svrIni(), QStringLiteral("start"),
                                    QStringLiteral("GpicP"), pictureFolder);

    const std::unique_ptr<MainWindow> mainWindow = buildMainWindow(context);
    MainWindow& main = *mainWindow;
    if (!test::loadMainWindowAt(main, parser.value(options.row).toInt()))
        return 1;

    const QDir target(parser.value(options.out));
    const auto shoot = [&](const QString& name) {
        return test::shootAtSizes(main, target, name,
                                  test::kDocSizes + QList<QSize>{QSize(1280, 720), QSize(1024, 600)});
    };
    if (!shoot(QStringLiteral("main_window")))
        return 2;

    main.Sperrliste_Click();
    if (!shoot(QStringLiteral("block_list")))
        return 2;

    // The guest is opened from the block list, as the operator does it.
    const QString index = blockedGuestToShow(main, pictureFolder, clock.today());
    if (index.isEmpty())
        return 3;
    const auto guest = std::find_if(main.spielerdata().cbegin(), main.spielerdata().cend(),
                                    [&](const DecodedGuest& g) { return g.index() == index; });
    const qsizetype blockRow = main.ui().sperrlistModel->stringList().indexOf(
        guest == main.spielerdata().cend() ? QString() : displayText(*guest));
    main.chooseBlockListEntry(int(blockRow));
    if (main.lastSearchOutcome() == SearchOutcome::Several) {
        const QStringList entries = main.ui().ergebnisseModel->entries();
        for (qsizetype r = 0; r < entries.size(); ++r) {
            if (resultEntryIndex(entries.at(r)) == index)
                main.chooseResult(int(r));
        }
    }
    if (main.ui().datarecord[FieldIndex]->text() != index)
        return 3;
    if (!shoot(QStringLiteral("blocked_guest")))
        return 2;
    return 0;
}
