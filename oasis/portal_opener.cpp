/*
 * Routes every request to open the OASIS portal through one replaceable opener. openPortal checks
 * the address and that an opener is installed, then calls it. installPortalPlugin installs an
 * opener that loads a shared library on first use, checks its version entry point, and then calls
 * its open function with a host whose message and modal hooks go to the console's own dialogs.
 */
#include "oasis/portal_opener.h"

#include "widgets/dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <memory>
#include <utility>

namespace korvalo {

namespace {

PortalOpener& installedOpener() {
    // Empty until setPortalOpener is called; an empty opener makes openPortal show an error.
    static PortalOpener opener;
    return opener;
}

} // namespace

void setPortalOpener(PortalOpener opener) {
    installedOpener() = std::move(opener);
}

void openPortal(QWidget* parent, const LocalFolders& folders, const PortalRequest& request) {
    // A blank or whitespace-only address stops here, before any opener runs.
    if (request.access.address.trimmed().isEmpty()) {
        Dialogs::error(
            parent, QStringLiteral("Fehler"),
            QStringLiteral("Keine Adresse für OASIS Web hinterlegt. Bitte zuerst die Adresse in den "
                           "Main-Einstellungen speichern."));
        return;
    }
    const PortalOpener& opener = installedOpener();
    if (!opener) {
        Dialogs::error(parent, QStringLiteral("Fehler"),
                       QStringLiteral("Das OASIS-Portal kann in diesem Programm nicht geöffnet werden."));
        return;
    }
    opener(parent, folders, request);
}

namespace {

using OpenPortal = void (*)(QWidget*, const LocalFolders&, const PortalRequest&, const PortalHost&);
using PluginVersion = int (*)();

const QString kErrorTitle = QStringLiteral("Fehler");

} // namespace

PortalHost consolePortalHost() {
    PortalHost host;
    host.message = [](QWidget* parent, const Dialogs::Message& box) {
        switch (box.kind) {
        case Dialogs::Kind::Information:
            Dialogs::information(parent, box.title, box.text);
            return true;
        case Dialogs::Kind::Error:
            Dialogs::error(parent, box.title, box.text);
            return true;
        case Dialogs::Kind::Question:
            break;
        }
        // Questions fall through to Dialogs::question, whose answer is returned; information and
        // error boxes always give true.
        return Dialogs::question(parent, box.title, box.text, box.icon, box.defaultButton);
    };
    host.runModal = [](QDialog& dialog) { return Dialogs::runModal(dialog); };
    return host;
}

QString portalPluginFileName() {
    return QStringLiteral("libkorvalo_portal_plugin.so");
}

QStringList portalPluginFolders() {
    const QString program = QCoreApplication::applicationDirPath();
    // Searched in this order: the program's folder, then ../lib beside it.
    return {program, QDir(program).filePath(QStringLiteral("../lib"))};
}

void installPortalPlugin(QStringList folders) {
    // Loaded once and kept: the browser it brings stays for the rest of the run.
    auto library = std::make_shared<QLibrary>();
    setPortalOpener([folders = std::move(folders), library](QWidget* parent, const LocalFolders& local,
                                                            const PortalRequest& request) {
        // Search, load and check run until one attempt succeeds; each failure leaves the library
        // unloaded, so the next request tries again.
        if (!library->isLoaded()) {
            QString found;
            for (const QString& folder : folders) {
                const QString file = QDir(folder).filePath(portalPluginFileName());
                // The first folder that holds the file wins.
                if (QFileInfo::exists(file)) {
                    found = QFileInfo(file).absoluteFilePath();
                    break;
                }
            }
            if (found.isEmpty()) {
                Dialogs::error(
                    parent, kErrorTitle,
                    QStringLiteral("Das OASIS-Portal kann nicht geöffnet werden: die Datei %1 fehlt "
                                   "im Programmordner. Bitte das Programm neu installieren.")
                        .arg(portalPluginFileName()));
                return;
            }
            library->setFileName(found);
            if (!library->load()) {
                Dialogs::error(
                    parent, kErrorTitle,
                    QStringLiteral("Das OASIS-Portal kann nicht geöffnet werden: die Datei %1 lässt "
                                   "sich nicht laden (%2).")
                        .arg(QDir::toNativeSeparators(found), library->errorString()));
                return;
            }
            const auto version =
                reinterpret_cast<PluginVersion>(library->resolve("korvalo_portal_plugin_version"));
            // The version must equal kPortalPluginVersion and both entry points must resolve;
            // otherwise the library is unloaded again.
            if (!version || version() != kPortalPluginVersion || !library->resolve("korvalo_open_portal")) {
                Dialogs::error(
                    parent, kErrorTitle,
                    QStringLiteral("Das OASIS-Portal kann nicht geöffnet werden: die Datei %1 passt "
                                   "nicht zu diesem Programm. Bitte das Programm neu installieren.")
                        .arg(QDir::toNativeSeparators(found)));
                library->unload();
                return;
            }
        }
        // Resolved on every call; the check above has already ensured it exists.
        const auto open = reinterpret_cast<OpenPortal>(library->resolve("korvalo_open_portal"));
        open(parent, local, request, consolePortalHost());
    });
}

} // namespace korvalo
