/*
 * Wires the main window's three OASIS buttons to the agent's job file. A click writes the active
 * login into OASISToDoM.INI and starts the agent program. The query and block buttons first write
 * the open guest's folded data and set the job's kind after the start. A missing program or a
 * refused start ends in an error box; a successful start is not followed up.
 */
#include "oasis/agent_buttons.h"

#include "app/main_window.h"
#include "blocks/special_chars.h"
#include "oasis/agent_job.h"
#include "oasis/oasis_logins.h"
#include "platform/programs.h"
#include "records/record_editor.h"
#include "widgets/dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

namespace korvalo {

OasisAgentButtons::OasisAgentButtons(MainWindow& main, RecordEditor& editor)
    : QObject(&main), m_main(main), m_editor(editor), m_job(main.context().folders) {
    setObjectName(QStringLiteral("oasisAgentButtons"));
    // The copy beside the running console is only a fallback: agentProgram prefers the one in the
    // data folder whenever it exists.
    m_job.setInstalledProgram(
        platform::programFile(QCoreApplication::applicationDirPath() + QStringLiteral("/oasis_agent")));
    const MainWindowUi& ui = main.ui();
    connect(ui.Command6, &QPushButton::clicked, this, &OasisAgentButtons::Command6_Click);
    connect(ui.Command15, &QPushButton::clicked, this, &OasisAgentButtons::Command15_Click);
    connect(ui.Command7, &QPushButton::clicked, this, &OasisAgentButtons::Command7_Click);
}

GuestRecord OasisAgentButtons::foldedFields() const {
    GuestRecord record = m_editor.fields();
    // Folds every field from FieldFamilyName through FieldHouseNumber, in enum order; fields
    // outside that span reach the agent unchanged.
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
    const OasisAccess access = activeOasisAccess(m_main);
    const OasisAgentJobFile::StartResult result = m_job.Start_OASISAgent(access.login, access.address);
    // Native separators only for the path shown in the error box.
    const QString program = QDir::toNativeSeparators(m_job.agentProgram());
    switch (result) {
    case OasisAgentJobFile::StartResult::Started:
        return;
    case OasisAgentJobFile::StartResult::Missing:
        Dialogs::error(&m_main, QStringLiteral("Fehler"),
                       QStringLiteral("Das OASIS-Programm wurde nicht gefunden:\n") + program);
        return;
    case OasisAgentJobFile::StartResult::Failed:
        Dialogs::error(&m_main, QStringLiteral("Fehler"),
                       QStringLiteral("Das OASIS-Programm konnte nicht gestartet werden:\n") + program);
        return;
    }
}

} // namespace korvalo
