// The console without the embedded browser: the program does not link it, and the
// portal window comes from its own library, loaded when the portal is first opened.
// A library that is missing or unusable gives one German box and no window; the
// library's boxes go through the console's dialog seam.

#include "io/local_folders.h"
#include "oasis/portal_opener.h"
#include "widgets/dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace korvalo;
using namespace Qt::StringLiterals;

namespace {

QString binDir() {
    return qEnvironmentVariable("KORVALO_BIN_DIR");
}

QString buildLibDir() {
    return QDir(binDir()).filePath(u"../lib"_s);
}

const PortalRequest kRequest{OasisAccess{u"http://127.0.0.1:1/"_s, {}}, false};

} // namespace

class TestPortalPlugin : public QObject {
    Q_OBJECT

private:
    QStringList m_boxes;
    int m_windows = 0;

    void openThrough(const QStringList& folders) {
        installPortalPlugin(folders);
        QTemporaryDir home;
        openPortal(nullptr, LocalFolders(home.path() + u"/"_s), kRequest);
    }

private Q_SLOTS:
    void init() {
        m_boxes.clear();
        m_windows = 0;
        Dialogs::reset();
        Dialogs::setMessageHandler([this](const Dialogs::Message& box) {
            m_boxes << box.title + u": "_s + box.text;
            return true;
        });
        Dialogs::setModalHandler([this](QDialog&) { return ++m_windows, 0; });
    }
    void cleanup() {
        Dialogs::reset();
        setPortalOpener({});
    }

    // The console's program needs none of the browser's libraries.
    void programLinksNoBrowser() {
        const QString readelf = QStandardPaths::findExecutable(u"readelf"_s);
        if (readelf.isEmpty())
            QSKIP("readelf is not installed");
        QProcess elf;
        elf.start(readelf, {u"-d"_s, QDir(binDir()).filePath(u"korvalo2_svr"_s)});
        QVERIFY(elf.waitForFinished(30000));
        QCOMPARE(elf.exitCode(), 0);
        const QString needed = QString::fromLocal8Bit(elf.readAllStandardOutput());
        QVERIFY2(needed.contains(u"Qt6Widgets"_s), qPrintable(needed));
        QVERIFY2(!needed.contains(u"WebEngine"_s), qPrintable(needed));
    }

    // A library that is missing or is none: one box saying so, no window.
    void unusableLibrary_data() {
        QTest::addColumn<QByteArray>("content"); // empty: no file at all
        QTest::addColumn<QString>("says");
        QTest::newRow("missing") << QByteArray() << u"fehlt im Programmordner"_s;
        QTest::newRow("no library") << QByteArray("not a library\n") << u"lässt sich nicht laden"_s;
    }
    void unusableLibrary() {
        QFETCH(QByteArray, content);
        QFETCH(QString, says);
        QTemporaryDir folder;
        if (!content.isEmpty()) {
            QFile file(QDir(folder.path()).filePath(portalPluginFileName()));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        openThrough({folder.path()});
        QCOMPARE(m_boxes.size(), 1);
        QVERIFY2(m_boxes.first().startsWith(u"Fehler: Das OASIS-Portal kann nicht geöffnet werden: "_s) &&
                     m_boxes.first().contains(says),
                 qPrintable(m_boxes.first()));
        QCOMPARE(m_windows, 0);
    }

    // The built library is found in the second folder and opens the window; its boxes
    // (here: the browser's helper program missing) reach the console's seam.
    void libraryOpensThroughTheConsole() {
        QTemporaryDir empty;
        qputenv("QTWEBENGINEPROCESS_PATH", "/nonexistent/QtWebEngineProcess");
        openThrough({empty.path(), buildLibDir()});
        qunsetenv("QTWEBENGINEPROCESS_PATH");
        QCOMPARE(m_boxes,
                 QStringList{u"Fehler: Das OASIS-Portal kann nicht geöffnet werden: Der Browser-Prozess "
                             "fehlt (/nonexistent/QtWebEngineProcess)."_s});
        QCOMPARE(m_windows, 0);
    }
};

int main(int argc, char** argv) {
    // As the console's program starts: the browser, once loaded, shares the drawing context.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestPortalPlugin test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_portal_plugin.moc"
