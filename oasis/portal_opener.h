#pragma once

#include "oasis/oasis_login.h"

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

} // namespace korvalo
