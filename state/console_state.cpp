/*
 * Setters for the console's shared state. Each stores the value and emits its signal; most emit
 * only when the value differs. replaceGuests, guestsEdited, setOpenGuest and setHeadOffice compare
 * nothing, so they emit on every call.
 */
#include "state/console_state.h"

#include <utility>

namespace korvalo {

ConsoleState::ConsoleState(QObject* parent) : QObject(parent) {}

void ConsoleState::setBranch(const BranchChoice& branch) {
    if (branch == m_branch)
        return;
    m_branch = branch;
    Q_EMIT branchChanged(m_branch);
}

void ConsoleState::setBranchRows(const QStringList& rows) {
    if (rows == m_branchRows)
        return;
    m_branchRows = rows;
    Q_EMIT branchRowsChanged();
}

GuestList ConsoleState::replaceGuests(GuestList guests) {
    // std::exchange puts the new list in place and returns the old one, so it is not destroyed
    // inside the setter.
    GuestList before = std::exchange(m_guests, std::move(guests));
    Q_EMIT guestsChanged();
    return before;
}

// The editor has already changed the list through guestsForEdit; this call only sends the signal.
void ConsoleState::guestsEdited() {
    Q_EMIT guestsChanged();
}

void ConsoleState::setOpenGuest(const DecodedGuest& guest, const QString& serverKey) {
    m_openGuest = guest;
    m_openGuestKey = serverKey;
    Q_EMIT openGuestChanged();
}

void ConsoleState::setOpenGuestKey(const QString& serverKey) {
    if (serverKey == m_openGuestKey)
        return;
    m_openGuestKey = serverKey;
    Q_EMIT openGuestChanged();
}

void ConsoleState::clearOpenGuest() {
    // When both the key and the guest are already empty, nothing is cleared and no signal is sent.
    if (m_openGuestKey.isEmpty() && m_openGuest.isNull())
        return;
    m_openGuest = DecodedGuest();
    m_openGuestKey.clear();
    Q_EMIT openGuestChanged();
}

void ConsoleState::setRecordFocusField(int field) {
    m_recordFocusField = field;
}

void ConsoleState::setAccessLevel(AccessLevel level) {
    if (m_accessLevel == level)
        return;
    m_accessLevel = level;
    Q_EMIT accessLevelChanged(level);
}

void ConsoleState::setHeadOffice(const MainIni& settings) {
    m_headOffice = settings;
    Q_EMIT headOfficeChanged();
}

void ConsoleState::setOasisAccess(const OasisAccess& access) {
    if (access == m_oasisAccess)
        return;
    m_oasisAccess = access;
    Q_EMIT oasisAccessChanged(m_oasisAccess);
}

void ConsoleState::setVersionLine(const QString& line) {
    if (line == m_versionLine)
        return;
    m_versionLine = line;
    Q_EMIT versionLineChanged(m_versionLine);
}

void ConsoleState::setStatusText(const QString& text) {
    if (text == m_statusText)
        return;
    m_statusText = text;
    Q_EMIT statusTextChanged(m_statusText);
}

void ConsoleState::setServerReachable() {
    if (m_serverReachable)
        return;
    m_serverReachable = true;
    Q_EMIT serverStateChanged(true);
}

void ConsoleState::setServerUnreachable(const QString& dataTime) {
    // A change means either leaving the reachable state or a new data time. If the server is
    // already unreachable with the same dataTime, nothing is emitted. A new dataTime while
    // unreachable emits false again.
    const bool changed = m_serverReachable || dataTime != m_dataTime;
    m_serverReachable = false;
    m_dataTime = dataTime;
    if (changed)
        Q_EMIT serverStateChanged(false);
}

} // namespace korvalo
