#include "oasis/oasis_agent_buttons.h"

#include "blocks/special_chars.h"
#include "oasis/agent_job.h"
#include "platform/program_watch.h"
#include "platform/programs.h"
#include "records/record_editor.h"
#include "widgets/dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

namespace korvalo {

OasisAgentButtons::OasisAgentButtons(AgentButtonsInput input)
    : m_editor(input.editor), m_controls(input.controls), m_activeAccess(std::move(input.activeAccess)),
      m_job(input.folders) {
    setObjectName(QStringLiteral("oasisAgentButtons"));
    m_job.setInstalledProgram(
        platform::programFile(QCoreApplication::applicationDirPath() + QStringLiteral("/oasis_agent")));
    connect(m_controls.login, &QPushButton::clicked, this, &OasisAgentButtons::Command6_Click);
    connect(m_controls.query, &QPushButton::clicked, this, &OasisAgentButtons::Command15_Click);
    connect(m_controls.enterBlock, &QPushButton::clicked, this, &OasisAgentButtons::Command7_Click);
}

GuestRecord OasisAgentButtons::foldedFields() const {
    GuestRecord record = m_editor.fields();
    for (int field = FieldFamilyName; field <= FieldHouseNumber; ++field)
        record[size_t(field)] = Fold_Text(record[size_t(field)]);
    return record;
}

void OasisAgentButtons::Command6_Click() {
    // [DATEN] keeps the guest of the last guest job.
    startAgent();
}

void OasisAgentButtons::Command15_Click() {
    startGuestJob(agentjob::kQuery);
}

void OasisAgentButtons::Command7_Click() {
    startGuestJob(agentjob::kBlock);
}

void OasisAgentButtons::startGuestJob(const QString& kind) {
    // The agent gets the plain-letter form; the form keeps the letters as stored, so a
    // later "Ändern" never stores a fold the operator did not type.
    m_job.Write_OASISData(foldedFields());
    startAgent();
    // The agent reads the kind after its own start-up.
    m_job.setToDo(kind);
}

void OasisAgentButtons::startAgent() {
    const OasisAccess access = m_activeAccess();
    const QPoint centre = m_controls.window->geometry().center();
    m_job.setConsoleCentre(QStringLiteral("%1,%2").arg(centre.x()).arg(centre.y()));
    const OasisAgentJobFile::StartResult result = m_job.Start_OASISAgent(access.login, access.address);
    const QString program = QDir::toNativeSeparators(m_job.agentProgram());
    const int start = ++m_starts;
    switch (result) {
    case OasisAgentJobFile::StartResult::Started:
        if (m_job.startedPid() > 0) {
            auto* watch = new platform::ProgramWatch(m_job.startedPid(), kEarlyEndMs, this);
            connect(watch, &platform::ProgramWatch::failedEarly, this,
                    [this, start, program](const QString& cause) {
                        // A later agent has a job of its own: this one's outcome is told, the
                        // file is left to the later one.
                        if (start != m_starts) {
                            Dialogs::error(
                                m_controls.window, QStringLiteral("Fehler"),
                                QStringLiteral("Das OASIS-Programm konnte nicht gestartet werden: ") + cause +
                                    u'\n' + program);
                            return;
                        }
                        const QString said = m_job.lastErrorLine();
                        agentFailed(said.isEmpty() ? cause : cause + QStringLiteral("\nMeldung: ") + said,
                                    program);
                    });
            connect(watch, &platform::ProgramWatch::ended, watch, &QObject::deleteLater);
        }
        return;
    case OasisAgentJobFile::StartResult::Missing:
        agentFailed(QStringLiteral("Datei nicht gefunden."), program);
        return;
    case OasisAgentJobFile::StartResult::Failed:
        agentFailed(m_job.startError().isEmpty() ? QStringLiteral("Start verweigert.")
                                                 : m_job.startError() + u'.',
                    program);
        return;
    }
}

void OasisAgentButtons::agentFailed(const QString& cause, const QString& program) {
    // No agent takes the job, so none blanks the password: the console does, before
    // the box (which waits for the operator).
    m_job.blankPassword();
    Dialogs::error(m_controls.window, QStringLiteral("Fehler"),
                   QStringLiteral("Das OASIS-Programm konnte nicht gestartet werden: ") + cause + u'\n' +
                       program);
}

} // namespace korvalo
