#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace korvalo::platform {

// How a started program shows its window (used where the system lets a starter
// choose; elsewhere the program decides itself).
enum class ShowWindow { Normal, Minimised, Maximised };

// The file of a program given without its suffix: on Windows with ".exe", elsewhere
// as it is.
QString programFile(const QString& pathWithoutSuffix);

// Starts a program without waiting for it, in its own folder. environment: the
// whole environment of the new process; empty: this process's own.
bool startProgram(const QString& path, ShowWindow show = ShowWindow::Normal,
                  const QProcessEnvironment& environment = {});

// Starts a program with administrator rights where the system asks for them
// (Windows: the consent prompt); elsewhere as the user, like startProgram.
bool startElevated(const QString& path);

// True while a console runs: on Windows a top-level window with the console's
// caption, shown or hidden; elsewhere a console holding the instance socket.
bool consoleRunning(const QString& instance);

// Windows: adds mdb and ini to the extensions the file virtualisation leaves alone
// (HKLM ...\luafv\Parameters, ExcludedExtensionsAdd). Elsewhere there is no such
// virtualisation and nothing is written. Errors are ignored.
void excludeFromVirtualisation();

} // namespace korvalo::platform
