#pragma once

#include "io/local_folders.h"
#include "journal/journal_entry.h"
#include "oasis/oasis_login.h"
#include "records/codec.h"

#include <QString>

#include <functional>
#include <optional>

namespace korvalo {

namespace journal {
class Writer;
}

// The job files of the OASIS agent program in the local data folder and the start of
// the agent (OASISM/oasis_agent there). OASISToDoM.INI holds the job: state and result
// slots, the kind, the login with its password in plain text (the agent reads it so)
// and the guest's data; OASISToDo.INI is only marked "RUN". Both are written through
// the profile store and kept readable by their owner only (0600): made so before the
// first value goes in, and set so again before every job.
//
// With a change journal set, every job handed to the agent is recorded there: its
// kind, the guest (for a guest job) and whether the agent started; never the login.
class OasisAgentJobFile {
public:
    // Starts program detached, without arguments; false when it could not start.
    using Starter = std::function<bool(const QString& program)>;

    enum class StartResult { Started, Missing, Failed };

    // starter: empty for the platform's watched start (startWatchedProgram).
    explicit OasisAgentJobFile(LocalFolders folders, Starter starter = {});

    QString jobFile() const;  // OASISToDoM.INI
    QString markFile() const; // OASISToDo.INI
    // The agent program, with ".exe" on Windows: the one in OASISM; when OASISM holds
    // none, the one installed with the console (see setInstalledProgram), if any.
    QString agentProgram() const;
    // The agent that came with the console (a package installs it next to the
    // console, not into the data folder).
    void setInstalledProgram(const QString& program) { m_installedProgram = program; }

    // [DATEN] from the record fields: NN VN GEB GORT STR HNR PLZ ORT, in this order.
    void Write_OASISData(const GuestRecord& record);
    // [SYS] State "-", ToDo "RUN", [STATUS] RES "-", [LOG] B BN P from login, S the
    // portal address; OASISToDo.INI [SYS] ToDo "RUN"; then starts the agent. The agent
    // is not waited for.
    StartResult Start_OASISAgent(const OasisLogin& login, const QString& address);
    // [SYS] ToDo of the job file: the final kind of a guest job.
    void setToDo(const QString& kind);
    // [LOG] P empty: the password leaves the file when no agent takes the job.
    void blankPassword();

    // The last start through the platform: the agent's process id to watch (0 when
    // none, also after a start through a starter of the caller's), and why it did not
    // start (empty when it did).
    qint64 startedPid() const { return m_startedPid; }
    const QString& startError() const { return m_startError; }
    // Where the agent's error output goes (oasis_agent.log in the local data folder) and
    // its last line there, without the time stamp prefix a browser puts in front.
    QString errorLog() const;
    QString lastErrorLine() const;
    // The centre of the console's window ("x,y"), handed to the agent in its
    // environment so that its window opens on the console's screen.
    void setConsoleCentre(const QString& centre) { m_consoleCentre = centre; }

    void setStarter(Starter starter);

    // The journal the jobs are recorded in; null: none. branch names the branch whose
    // guest a job concerns and the account (for the guest's encoded index); asked when
    // the job is recorded.
    struct JournalBranch {
        QString key;
        QString label;
        QString accountId;
    };
    void setJournal(journal::Writer* journal, std::function<JournalBranch()> branch = {});

private:
    StartResult startAgent(const OasisLogin& login, const QString& address);
    void write(const QString& file, const QString& section, const QString& key, const QString& value);

    LocalFolders m_folders;
    Starter m_starter;
    QString m_installedProgram;
    QString m_consoleCentre;
    qint64 m_startedPid = 0;
    QString m_startError;

    // The journal entry of the job: a guest job is recorded once its kind is set, a
    // start without guest data (log in only) at its start.
    void recordJob(const QString& kind, StartResult started);
    journal::Writer* m_journal = nullptr;
    std::function<JournalBranch()> m_journalBranch;
    std::optional<GuestRecord> m_jobGuest;      // written since the last job was recorded
    std::optional<StartResult> m_guestJobStart; // the start of that guest's job
};

// Makes file readable and writable by its owner only: creates it empty with that mode
// when it does not exist, else sets the mode. Its folder is created as needed. False
// when the file could be neither made nor set so.
bool keepOwnerOnly(const QString& file);

} // namespace korvalo
