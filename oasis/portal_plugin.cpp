// The portal window as a library of its own, loaded by the console when the portal is
// first opened (portal_opener.h): only then does the console load the embedded
// browser.
#include "oasis/oasis_web_window.h"
#include "oasis/portal_opener.h"
#include "widgets/dialogs.h"

extern "C" Q_DECL_EXPORT void korvalo_open_portal(QWidget* parent, const korvalo::LocalFolders& folders,
                                                  const korvalo::PortalRequest& request,
                                                  const korvalo::PortalHost& host) {
    using korvalo::Dialogs;
    // This library has its own copy of the dialog seam: it hands everything to the
    // console's.
    Dialogs::setMessageHandler(
        [&host, parent](const Dialogs::Message& box) { return host.message(parent, box); });
    Dialogs::setModalHandler([&host](QDialog& dialog) { return host.runModal(dialog); });
    korvalo::openOasisWebWindow(parent, folders, request);
    Dialogs::reset();
}

extern "C" Q_DECL_EXPORT int korvalo_portal_plugin_version() {
    return korvalo::kPortalPluginVersion;
}
