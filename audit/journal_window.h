#pragma once

#include "audit/journal_view.h"
#include "core/clock.h"

#include <QDate>
#include <QString>
#include <QWidget>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace korvalo {

class Printer;

// What the window Änderungsprotokoll reads from the console.
struct JournalWindowSources {
    QString folder;               // the journal's folder (journal::journalFolder)
    const Clock* clock = nullptr; // today, for the period shown first
    Printer* printer = nullptr;   // "Drucken"; none: the button is hidden
    QString account;              // named in the titles of exports and printouts
    // Only this guest (encoded index) and the name to show for it; empty: every guest.
    QString guestIndex = {};
    QString guestName = {};
};

// The window Änderungsprotokoll: the journal's records of a period, newest first, with
// filters (period, branch, words of the guest, action), export as CSV and PDF and
// printing. The period is read from the files again when it changes; the other filters
// work on what was read.
class JournalWindow : public QWidget {
    Q_OBJECT
public:
    explicit JournalWindow(JournalWindowSources sources, QWidget* parent = nullptr);

    // Reads the period again (also the button "Aktualisieren").
    void reload();
    // Shows every guest again after the window was opened for one.
    void showAllGuests();
    // Write what the table shows (in the order it was written); false with a box when
    // the file cannot be written.
    bool exportCsv(const QString& file);
    bool exportPdf(const QString& file);
    // "Drucken": what the table shows through the printing service.
    void print();

    journal::TableModel& model() { return *m_model; }
    QDate from() const;
    QDate to() const;

private:
    void applyFilter();
    void fillBranches();
    void askAndExport(bool pdf);

    JournalWindowSources m_sources;
    journal::TableModel* m_model;
    QDateEdit* m_from;
    QDateEdit* m_to;
    QComboBox* m_branch;
    QLineEdit* m_guestWords;
    QComboBox* m_action;
    QLabel* m_onlyGuest;
    QPushButton* m_allGuests;
    QTableView* m_table;
    QPushButton* m_csv;
    QPushButton* m_pdf;
    QPushButton* m_print;
    QLabel* m_status;
};

// Opens the window Änderungsprotokoll (a window of its own, deleted when closed).
JournalWindow* openJournalWindow(JournalWindowSources sources, QWidget* parent = nullptr);
// Opens it for one guest: that guest's history over every month the journal holds.
JournalWindow* openGuestJournal(JournalWindowSources sources, const QString& guestIndex,
                                const QString& guestName, QWidget* parent = nullptr);

} // namespace korvalo
