#pragma once

#include <QString>

namespace korvalo {

// What a program with the embedded browser does before its first browser. The
// browser's sandbox cannot run for the root user, nor where the system allows no user
// namespaces; the browser would then end the whole program. In those cases the sandbox
// is turned off (QTWEBENGINE_DISABLE_SANDBOX) and the reason is returned, once, as one
// warning line; the program writes it to its log (stderr). Empty: the sandbox stays on,
// or was turned off before by whoever started the program.
QString prepareEmbeddedBrowser();

// What keeps the embedded browser from starting at all (its helper process
// QtWebEngineProcess is not installed), as a German sentence; empty when nothing does.
// The browser would end the program without it, so a window asks before it makes one.
QString embeddedBrowserProblem();

} // namespace korvalo
