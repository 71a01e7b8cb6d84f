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

// A program started to be watched: its process id, or why it did not start.
struct WatchedStart {
    qint64 pid = 0; // > 0: started and to be reaped (ProgramWatch); -1: started, not watchable
    QString error;  // when it did not start: why, in German ("Datei nicht gefunden", ...)
    bool started() const { return pid != 0; }
};

// Starts a program without waiting for it, like startProgram, but as a child that
// ProgramWatch watches and reaps: in a session of its own (it outlives the console),
// its error output appended to errorLog (made owner-only; empty: the console's own).
// On Windows it is started as startProgram does and not watched (pid -1).
WatchedStart startWatchedProgram(const QString& path, const QProcessEnvironment& environment,
                                 const QString& errorLog);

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
