#pragma once

#include "io/local_folders.h"
#include "oasis/oasis_agent_job_file.h"
#include "oasis/oasis_login.h"
#include "records/codec.h"

#include <QObject>

#include <functional>

class QPushButton;
class QWidget;

namespace korvalo {

class RecordEditor;

// The controls of the agent buttons (objectNames in brackets).
struct AgentButtonControls {
    // The window the agent is placed over; owner of the error boxes.
    QWidget* window = nullptr;
    QPushButton* login = nullptr;      // Command6 "OASIS Web LOGIN"
    QPushButton* query = nullptr;      // Command15 "Prüfung"
    QPushButton* enterBlock = nullptr; // Command7 in the block panel
};

// What the agent buttons are built with: the local folders (the job file), the record
// editor (the guest in the form), and the portal address and login active at the
// moment of a click.
struct AgentButtonsInput {
    LocalFolders folders;
    RecordEditor& editor;
    AgentButtonControls controls;
    std::function<OasisAccess()> activeAccess;
};

// The three buttons of the main window that hand a job to the OASIS agent program:
// "OASIS Web LOGIN" (Command6, log in only), "Prüfung" (Command15, query the open
// guest) and the button under "Sperre in OASIS eintragen" in the block panel
// (Command7, enter an OASIS block for the open guest). The console reads nothing
// back; the agent shows the outcome itself.
class OasisAgentButtons : public QObject {
    Q_OBJECT
public:
    explicit OasisAgentButtons(AgentButtonsInput input);

    void Command6_Click();
    void Command15_Click();
    void Command7_Click();

    // The record fields as the form shows them, fields 1 to 11 in their plain-letter
    // form (Ä -> Ae, ß -> ss, ş -> s ...) for the agent; the form itself is left as it is.
    GuestRecord foldedFields() const;

    OasisAgentJobFile& jobFile() { return m_job; }

    // How long after its start an agent that ends with an error counts as not started.
    static constexpr int kEarlyEndMs = 5000;

private:
    void startGuestJob(const QString& kind);
    // Starts the agent with the active login and watches its first moments; a message
    // box when it could not start.
    void startAgent();
    // The agent did not start (cause in German): the password leaves the job file, then
    // the box says why.
    void agentFailed(const QString& cause, const QString& program);

    RecordEditor& m_editor;
    const AgentButtonControls m_controls;
    const std::function<OasisAccess()> m_activeAccess;
    OasisAgentJobFile m_job;
    int m_starts = 0; // agents started so far; a watch reports only for the latest
};

} // namespace korvalo
