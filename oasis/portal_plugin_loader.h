#pragma once

#include "oasis/portal_opener.h"
#include "widgets/dialogs.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace korvalo {

// The portal window lives in a library of its own (it needs the embedded browser,
// whose loading costs the console's start tens of milliseconds); the console loads it
// the first time the portal is opened. Both sides are built together: a library of
// another version is not used.
constexpr int kPortalPluginVersion = 1;

// What the library shows goes through the console's dialog seam: its boxes and its
// modal window.
struct PortalHost {
    std::function<bool(QWidget* parent, const Dialogs::Message& message)> message;
    std::function<int(QDialog& dialog)> runModal;
};
// The console's side of it.
PortalHost consolePortalHost();

// The library's file name and the folders it is looked for in: next to the program
// (the package's program folder), then the build tree's lib folder beside it.
QString portalPluginFileName();
QStringList portalPluginFolders();

// Makes openPortal load the library from the first of folders that holds it and open
// the portal window through it; when none does (or it cannot be loaded), a box says
// so in German and nothing else happens.
void installPortalPlugin(QStringList folders = portalPluginFolders());

} // namespace korvalo
