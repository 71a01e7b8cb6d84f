#pragma once

#include "records/codec.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace korvalo {

// The job the console hands to the OASIS agent program through OASISToDoM.INI.
namespace agentjob {

// [SYS] ToDo: what the agent is to do.
inline const QString kRun = QStringLiteral("RUN");       // log in only
inline const QString kQuery = QStringLiteral("Abfrage"); // query the guest in [DATEN]
inline const QString kBlock = QStringLiteral("SPERRE");  // enter a block for the guest
// The agent's state and result slots before a job.
inline const QString kReset = QStringLiteral("-");
// [SYS] State while the agent works on the job and when it is done with it.
inline const QString kStateRunning = QStringLiteral("läuft");
inline const QString kStateDone = QStringLiteral("fertig");
// [STATUS] RES of a job carried out.
inline const QString kResultOk = QStringLiteral("OK");

// Where the console stands, for the agent's window: the centre of the console's window
// as "x,y" in desktop coordinates, in this variable of the agent's environment.
inline constexpr char kConsoleCentreVariable[] = "KORVALO_CONSOLE_CENTER";

// The [DATEN] keys of a guest, in the order they are written.
QStringList guestKeys();

// The place of birth as the job carries it: the markers of an internal contact
// ("NON", "non", "intern", "INTERN", exactly so) go out empty, any other text as it is.
QString birthplaceForJob(const QString& birthplace);

// A guest value as the job file can carry it (the file is Windows-1252): a letter the
// code page lacks becomes its base letter (Ş -> S, Ő -> O); what has none stays and
// is written as "?".
QString codePageForm(const QString& value);

// The [DATEN] keys and values of a guest, in the order they are written: NN, VN, GEB,
// GORT, STR, HNR, PLZ, ORT; each value in its code-page form.
QList<std::pair<QString, QString>> guestValues(const GuestRecord& record);

} // namespace agentjob

} // namespace korvalo
