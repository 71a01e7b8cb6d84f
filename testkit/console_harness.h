#pragma once

// A console against the reference data server: a temp local folder, a fixed "today",
// fixed key digits, and the server's storage to put branch lists, guests and settings
// into. Requests go through the window's waiter as in the program. Dialog and exit
// seam answers are recorded.

#include "core/clock.h"
#include "core/key_digit_source.h"
#include "io/http_data_server.h"
#include "io/profile_store.h"
#include "io/waiting_data_server.h"
#include "records/codec.h"
#include "state/console_context.h"
#include "testkit/guest_fixture.h"
#include "testkit/server_fixture.h"
#include "updater/update_check.h"
#include "widgets/dialogs.h"
#include "widgets/window_waiter.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace korvalo::test {

inline const QString kAccountId = QStringLiteral("K4711");
inline const QString kFolder = QStringLiteral("demo");
// "Now" of every console test: 10.06.2026 14:30:05.
inline const QDateTime kNow(QDate(2026, 6, 10), QTime(14, 30, 5));

// A guest of a branch file; status e.g. "01.02.2024;AB12C;0".
inline GuestRecord guest(const QString& index, const QString& family, const QString& first,
                         const QString& birth, const QString& town, const QString& status) {
    return makeGuest({.index = index,
                      .family = family,
                      .first = first,
                      .birthName = family,
                      .birthDate = birth,
                      .birthplace = QStringLiteral("Berlin"),
                      .postcode = QStringLiteral("12345"),
                      .town = town,
                      .street = QStringLiteral("Hauptstrasse"),
                      .houseNumber = QStringLiteral("12"),
                      .document = QStringLiteral("Personalausweis"),
                      .status = status});
}

class ConsoleHarness {
public:
    ConsoleHarness() {
        server.addAccount(kAccountId, kFolder);
        // The manifest names this build: no update is offered.
        server.writeFile(QStringLiteral("korvalo/update/main_n.ini"), QByteArray(kBuildVersionTagAscii));
        static int serial = 0;
        context = std::make_unique<ConsoleContext>(clock, keys, waitingServer,
                                                   LocalFolders(home.path() + u"/korvalo"_s),
                                                   AccountConfig{server.base(), kAccountId, kFolder});
        context->waiter = &waiter;
        context->instanceName =
            QStringLiteral("korvalo-test-%1-%2").arg(QCoreApplication::applicationPid()).arg(++serial);
        context->tempSettleMs = 0;

        Dialogs::reset();
        Dialogs::setExitHandler([this](int code) { exitCodes << code; });
        Dialogs::setMessageHandler([this](const Dialogs::Message& box) {
            messages << box.title + u": "_s + box.text;
            return true;
        });
        Dialogs::setModalHandler([this](QDialog& dialog) {
            ++modalCount;
            return answer ? answer(dialog) : int(QDialog::Rejected);
        });
    }
    ~ConsoleHarness() { Dialogs::reset(); }

    const LocalFolders& folders() const { return context->folders; }
    QString serverAccountFile(const QString& name) const {
        return u"korvalo/DATA/"_s + kFolder + u"/"_s + name;
    }

    // flics.ini on the server; lines joined by CR LF.
    void setBranchList(const QStringList& lines) {
        server.writeFile(serverAccountFile(QStringLiteral("flics.ini")),
                         (lines.join(u"\r\n"_s) + u"\r\n"_s).toLatin1());
    }
    // The branch's guest file on the server.
    void setGuests(const QString& key, QList<GuestRecord> guests) {
        QByteArray file;
        for (GuestRecord& g : guests) {
            Escape_Fields(g);
            file += branchFileLine(g, kAccountId, key, clock.today(), keys);
        }
        server.writeFile(serverAccountFile(u"data/"_s + key + u".ini"_s), file);
    }
    void setGuestFile(const QString& key, const QByteArray& file) {
        server.writeFile(serverAccountFile(u"data/"_s + key + u".ini"_s), file);
    }
    // The branch's data time stamp on the server, blank sent as "%20".
    void setServerStamp(const QString& key, const QDateTime& at) {
        server.writeFile(serverAccountFile(u"timestamp/"_s + key + u".ini"_s),
                         formatDateTime(at).replace(u' ', QStringLiteral("%20")).toLatin1());
    }
    // main.ini with the three passwords and the global OASIS access, encoded.
    void setMainIni(const QString& full, const QString& data, const QString& blocks,
                    const QString& site = QString(), const QString& user = QString(),
                    const QString& userNr = QString(), const QString& password = QString()) {
        auto code = [this](int setting, const QString& value) {
            return value.isEmpty() ? QString() : Encode_Setting(setting, value, keys);
        };
        const QStringList fields{code(SettingFullPassword, full),           code(SettingDataPassword, data),
                                 code(SettingBlocksOnlyPassword, blocks),   site,
                                 code(SettingGlobalOasisUser, user),        userNr,
                                 code(SettingGlobalOasisPassword, password)};
        server.writeFile(serverAccountFile(QStringLiteral("main.ini")), fields.join(u',').toLatin1());
    }

    QString downloadTime(const QString& key) const {
        return ProfileStore::Read_Profile(folders().svrIni(), QStringLiteral("temp"), u"timestamp"_s + key,
                                          QStringLiteral("01.01.2000"));
    }
    static void writeLocal(const QString& file, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        if (out.open(QIODevice::WriteOnly))
            out.write(bytes);
    }
    static QByteArray readLocal(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    ServerFixture server;
    QTemporaryDir home;
    HttpDataServer http;
    // The windows ask as the program's do: every request off the GUI thread, waited
    // for by the window's waiter.
    WindowWaiter waiter;
    WaitingDataServer waitingServer{http, waiter};
    FixedClock clock{kNow};
    SequenceKeyDigits keys{3, 7, 1, 9, 4};
    std::unique_ptr<ConsoleContext> context;

    // How the next modal dialog is answered (none: rejected).
    std::function<int(QDialog&)> answer;
    int modalCount = 0;
    QList<int> exitCodes;
    QStringList messages;
};

} // namespace korvalo::test
