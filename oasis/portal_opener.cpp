#include "oasis/portal_opener.h"

#include "widgets/dialogs.h"

#include <utility>

namespace korvalo {

namespace {

PortalOpener& installedOpener() {
    static PortalOpener opener;
    return opener;
}

} // namespace

void setPortalOpener(PortalOpener opener) {
    installedOpener() = std::move(opener);
}

void openPortal(QWidget* parent, const LocalFolders& folders, const PortalRequest& request) {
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

} // namespace korvalo
