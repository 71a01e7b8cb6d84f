#pragma once

#include "oasis/oasis_login.h"
#include "records/guest_list.h"
#include "settings/access_level.h"
#include "settings/main_ini.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace korvalo {

// The branch the console works on: its key (addresses its data on the server) and the
// label the window shows ("postcode   name").
struct BranchChoice {
    QString key;
    QString label;

    bool operator==(const BranchChoice&) const = default;
};

// The console's working state. The windows show it and act through it; no part reads
// the state back from a control. Every setter that changes a value emits the value's
// signal once; setting the same value again emits nothing.
class ConsoleState : public QObject {
    Q_OBJECT
public:
    explicit ConsoleState(QObject* parent = nullptr);

    // ---- The chosen branch and its guests ----
    const BranchChoice& branch() const { return m_branch; }
    const QString& branchKey() const { return m_branch.key; }
    const QString& branchLabel() const { return m_branch.label; }
    void setBranch(const BranchChoice& branch);

    // The rows of the branch list as last read ("postcode---name---key---date"), in the
    // order the main window lists them.
    const QStringList& branchRows() const { return m_branchRows; }
    void setBranchRows(const QStringList& rows);

    // The guest list of the chosen branch, as decoded from its data.
    const GuestList& guests() const { return m_guests; }
    // Replaces the list (a branch was loaded); returns the list it held, so the caller
    // can let it go where that costs nothing.
    GuestList replaceGuests(GuestList guests);
    // The editor adds and removes guests in place, then tells with guestsEdited().
    GuestList& guestsForEdit() { return m_guests; }
    void guestsEdited();

    // ---- The guest the record form shows ----
    // As loaded (or last stored); null while the form shows no stored guest.
    const DecodedGuest& openGuest() const { return m_openGuest; }
    // Code text of field 0 of the open guest: addresses it on the server. Empty while
    // the form shows no stored guest.
    const QString& openGuestKey() const { return m_openGuestKey; }
    void setOpenGuest(const DecodedGuest& guest, const QString& serverKey);
    void setOpenGuestKey(const QString& serverKey);
    void clearOpenGuest();
    bool hasOpenGuest() const { return !m_openGuestKey.isEmpty(); }

    // The record field that last had the focus (1 to 11; 0 for the search field): where
    // the character picker writes and where a kept form gets its focus back.
    int recordFocusField() const { return m_recordFocusField; }
    void setRecordFocusField(int field);

    // ---- The run ----
    // The access level the password granted; none before the prompt.
    std::optional<AccessLevel> accessLevel() const { return m_accessLevel; }
    void setAccessLevel(AccessLevel level);

    // The head-office settings as last loaded from or stored on the server.
    const MainIni& headOffice() const { return m_headOffice; }
    void setHeadOffice(const MainIni& settings);

    // The portal address and the login every OASIS action uses (the portal window, the
    // agent's job file, the ID console): the boxes of the head-office settings panel
    // as typed, saved or not, with the local login chosen there when its user id is
    // not empty.
    const OasisAccess& oasisAccess() const { return m_oasisAccess; }
    void setOasisAccess(const OasisAccess& access);

    // The version line of the program ("Version ..."), shown by the main window and the
    // ID console alike.
    const QString& versionLine() const { return m_versionLine; }
    void setVersionLine(const QString& line);

    // The text of the status line meldung: what the console last told the operator.
    const QString& statusText() const { return m_statusText; }
    void setStatusText(const QString& text);

    // ---- Server and data time ----
    // False while the last requests of a branch load did not reach the server: the
    // window shows the data of dataTime() (empty: no data loaded at all).
    bool serverReachable() const { return m_serverReachable; }
    const QString& dataTime() const { return m_dataTime; }
    void setServerReachable();
    void setServerUnreachable(const QString& dataTime);

Q_SIGNALS:
    void branchChanged(const BranchChoice& branch);
    void branchRowsChanged();
    void guestsChanged();
    void openGuestChanged();
    void accessLevelChanged(AccessLevel level);
    void headOfficeChanged();
    void oasisAccessChanged(const OasisAccess& access);
    void versionLineChanged(const QString& line);
    void statusTextChanged(const QString& text);
    void serverStateChanged(bool reachable);

private:
    BranchChoice m_branch;
    QStringList m_branchRows;
    GuestList m_guests;
    DecodedGuest m_openGuest;
    QString m_openGuestKey;
    int m_recordFocusField = 0;
    std::optional<AccessLevel> m_accessLevel;
    MainIni m_headOffice;
    OasisAccess m_oasisAccess;
    QString m_versionLine;
    QString m_statusText;
    bool m_serverReachable = true;
    QString m_dataTime;
};

} // namespace korvalo
