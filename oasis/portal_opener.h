#pragma once

#include "oasis/oasis_login.h"
#include "widgets/dialogs.h"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace korvalo {

class LocalFolders;

// What the OASIS portal window is opened with: the portal address, the active login
// and the mode.
struct PortalRequest {
    OasisAccess access;
    bool manageBlocks = false; // go on to block management after the login
};

// Opens the portal window modally over parent and returns when it is closed. The
// window lives in a library of its own (it needs the embedded browser); the program
// installs it at start, so the windows layer and its tests build without it.
using PortalOpener = std::function<void(QWidget* parent, const LocalFolders& folders, const PortalRequest&)>;

void setPortalOpener(PortalOpener opener);

// Opens the portal window with request. An empty portal address opens nothing and
// says so; without an installed window the box says the portal is not available.
void openPortal(QWidget* parent, const LocalFolders& folders, const PortalRequest& request);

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
