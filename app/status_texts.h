/*
 * Inline builders for the German sentences the status line shows, each filling in its numbers or
 * names with QString::arg.
 */
#pragma once

#include <QString>

namespace korvalo::status {

// The status line's sentences about the loaded guests.
inline QString guestsInDatabase(qsizetype guests) {
    return QStringLiteral("Es befinden sich %1 Spieler in der Datenbank.").arg(guests);
}
inline QString guestsInDatabaseOpen(qsizetype guests) {
    // Differs from guestsInDatabase only by its trailing space, so the two texts never compare
    // equal.
    return QStringLiteral("Es befinden sich %1 Spieler in der Datenbank. ").arg(guests);
}
inline QString guestsLoaded(qsizetype guests) {
    return QStringLiteral("Es wurden %1 Spieler geladen.").arg(guests);
}
inline QString guestsAndBlocked(qsizetype guests, qsizetype blocked) {
    // The chained arg calls fill %1 and then %2. guestsAndBlocked(120, 3) gives "Es befinden sich
    // 120 Spieler in der Datenbank. Davon sind 3 intern gesperrt."
    return QStringLiteral("Es befinden sich %1 Spieler in der Datenbank. Davon sind %2 intern gesperrt.")
        .arg(guests)
        .arg(blocked);
}
inline QString pleaseWait() {
    return QStringLiteral("Moment bitte...");
}
inline QString loadingData() {
    return QStringLiteral("Moment bitte. Daten werden geladen...");
}

// The all-branch printout loads every branch, which the open block panel forbids.
inline QString allBranchesPrintCancelled() {
    return QStringLiteral("Abgebrochen: Die Sperrliste aller Filialen wurde nicht gedruckt.");
}
inline QString closeBlockPanelFirst() {
    return QStringLiteral("Bitte zuerst die Sperreingabe schließen (Schließen-Symbol oben rechts).");
}

// Where a printout went.
inline QString printedOn(const QString& printer) {
    return QStringLiteral("Die Sperrliste wurde auf dem Drucker \"%1\" gedruckt.").arg(printer);
}
inline QString printedToFile(const QString& file) {
    return QStringLiteral("Kein Drucker verfügbar - die Sperrliste wurde als PDF gespeichert: %1").arg(file);
}
inline QString printFailed(const QString& reason) {
    // With an empty reason the text keeps a trailing space after "gedruckt.". statusKind matches
    // this sentence trimmed as a prefix, so any reason still makes it an error.
    return QStringLiteral("Die Sperrliste wurde nicht gedruckt. %1").arg(reason);
}

} // namespace korvalo::status
