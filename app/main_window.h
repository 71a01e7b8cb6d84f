#pragma once

#include "app/main_window_ui.h"
#include "app/server_answer_watch.h"
#include "blocks/guest_search.h"
#include "core/background_release.h"
#include "io/watching_data_server.h"
#include "records/guest_data_service.h"
#include "settings/access_level.h"
#include "settings/main_ini.h"
#include "settings/password_prompt.h"
#include "state/console_context.h"
#include "state/console_state.h"
#include "widgets/printer.h"

#include <QElapsedTimer>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace korvalo {

// The main window svr_Main: branch list, guest view, record editor and the buttons of
// the head office.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(const ConsoleContext& context, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The load sequence. False when the program ends during it (password prompt).
    bool Form_Load(const QString& versionLine);

    // Timer1 (3000 ms): once the password prompt is gone, shows the buttons that
    // depend on the settings and the branch list, and stops.
    void Timer1_Timer();
    QTimer& timer1() { return m_timer1; }

    // Branch registry and guest data.
    void Load_BranchRegistry();
    void Read_FilesLics();
    // Chooses the branch in row of lics exactly as a click of the user does, also when
    // the row is already the current one.
    void chooseBranch(int row);
    void Select_Branch(int row);
    void Reset_GuestView();
    // Loads the chosen branch's data again when the server holds newer, keeping the
    // record form as it is.
    void refreshBranchData() { refreshBeforeSearch(); }

    // The all-branch search runs (read by the branch load).
    bool searchingAllBranches() const { return m_searchingAllBranches; }
    void setSearchingAllBranches(bool running) { m_searchingAllBranches = running; }

    // Hidden string tables.
    // List1, the raw record lines, is read only to decode them; the window keeps
    // just their number (a large branch would hold its file a second time).
    qsizetype List1Count() const { return m_list1Count; }
    const GuestList& spielerdata() const { return m_state.guests(); }

    // The console's working state: the chosen branch, its guests, the open guest, the
    // access level, the head-office settings, the server state.
    ConsoleState& state() { return m_state; }
    const ConsoleState& state() const { return m_state; }
    // Empties the record form and with it everything that acts on a shown guest: the
    // record buttons, the admission labels, the picture and the open guest's key.
    void clearRecordForm();
    // The record form as last filled by a load or a store: typing since then counts
    // as unsaved input, which a reset asks about first.
    void markRecordFormSaved();
    bool recordFormChanged() const;
    // True when the form may be emptied: nothing unsaved, or the operator said "Ja" to
    // "Ungespeicherte Eingaben verwerfen?". "Nein" gives the focus back to the form.
    bool confirmDiscardRecordForm();
    // Before the console ends: the record form and an open settings panel, each asked
    // about when it holds unsaved input. False when the operator kept one.
    bool confirmDiscardAll();
    // A part's own question before the console ends (asked before the record form's):
    // false keeps the console.
    void addDiscardCheck(std::function<bool()> check);

    // The buttons of a stored guest the form shows: "Ändern", "Löschen", "Sperren" and,
    // with an OASIS address, "Prüfung"; "Speichern" goes.
    void showGuestButtons();

    // F3 and Ctrl+F: the focus into suchfeld, as a click gives it (its words selected).
    void focusSearchField();
    // F5: the chosen branch is loaded again, as a click on its row does.
    void reloadBranch();

    // The focus action of suchfeld: while it shows the prompt, resets the guest view,
    // empties the field and shows nextsearch.
    void clearSearchPrompt();

    // ---- Search ----
    // The suchen button and Enter in suchfeld: both search with the escaped text.
    void suchen_Click();
    void suchfeld_Enter();
    // Searches the loaded branch with the text of suchfeld (fresh server data first)
    // and shows the outcome: the result list, the one guest with its admission
    // check, or the empty form.
    void Run_GuestSearch(bool firstMatchOnly);
    // Outcome of the last search (NotRun before the first).
    SearchOutcome lastSearchOutcome() const { return m_lastSearch; }
    // Where "weiter suchen" goes on: the row of lics after the branch of the last find
    // (0: the search in all branches has not found anything yet), and its words.
    int nextSearchBranch() const { return m_nextSearchBranch; }
    const QString& nextSearchText() const { return m_nextSearchText; }
    // True while the printout of the block lists of all branches is being made.
    bool printingAllBranches() const { return m_printingAllBranches; }
    // suchenergebnis: the guest lines the last search matched, in guest-list order.
    const GuestList& suchenergebnis() const { return m_suchenergebnis; }
    // Opens entry row of Ergebnisse (a click, Enter, or code).
    void chooseResult(int row);
    // The editor added or removed a guest in state().guestsForEdit(): searches see it.
    void guestListChanged();
    // A guest blocked, lifted, added or deleted here: the block list follows at once.
    void blockListChanged();
    // "In allen Filialen suchen" and "weiter suchen".
    void nextsearch_Click();
    // The search in all branches for words, from the first branch on (the message
    // center's double click on a guest's identifier).
    void searchAllBranchesFor(const QString& words);
    void weitersuchen_Click();

    // ---- Admission ----
    // Shows whether the guest in the record fields may play (TextOK / TextNO) and
    // prepares the block panel's date and reason.
    void Check_Admission();

    // ---- Block lists ----
    void Sperrliste_Click();
    // Opens entry row of sperrlist.
    void chooseBlockListEntry(int row);
    void Print2_Click();
    void Command13_Click();
    void Print_BlockList();
    // sperrlistall and printtext of the last printout.
    const QStringList& sperrlistall() const { return m_sperrlistall; }
    const QStringList& printtext() const { return m_printtext; }
    // Where printouts go (the default printer, else a PDF in the print folder).
    void setPrinter(std::unique_ptr<Printer> printer);

    const MainWindowUi& ui() const { return m_ui; }
    const MainIni& headOffice() const { return m_state.headOffice(); }
    std::optional<AccessLevel> accessLevel() const { return m_state.accessLevel(); }
    QString currentBranchKey() const;
    const ConsoleContext& context() const { return m_context; }
    GuestDataService& guestData() { return m_guestData; }

    // Status line meldung; painted at once when paint is set (long steps follow).
    void setMeldung(const QString& text, bool paint = false);

    // Takes a part that works on the window's controls (editor, block panel, picker):
    // it is deleted before the controls are.
    void attachPart(QObject* part);

Q_SIGNALS:
    // The load: the head-office settings are in the state and the password prompt is
    // passed; what this computer keeps (local OASIS logins, picture folder) follows.
    void headOfficeLoaded();
    // The load: the branch registry is read anew, no branch is chosen in the settings.
    void branchRegistryReset();
    // Before the guest data of a branch is requested from the server (branch load and
    // every search): the moment to send what waits for that branch.
    void aboutToRequestBranch(const QString& branchKey);
    // The guest list of a branch was read; listeners may add what is not yet on the
    // server. The result and block lists are built from it afterwards.
    void guestListLoaded(const QString& branchKey);
    // A search starts (closes the character picker).
    void searchStarting();
    // A request completed after one that did not: the server answers again. Emitted
    // once the request's caller is done.
    void serverAnswersAgain();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void fillDocumentSelector();
    void loadHeadOfficeSettings();
    bool askPassword();
    void applyAccessLevel(AccessLevel level);
    void showAccessLevel(AccessLevel level);
    void lics_Click(int row);
    bool licsHasSelection() const;
    bool shown(const QWidget* widget) const { return widget->isVisibleTo(this); }
    void connectSearchAndBlockLists();
    void refreshBeforeSearch();
    // Lets the guests of the branch loaded before (and their index) go in the background.
    void releaseGuestList();
    const GuestSearchIndex& searchIndex();
    void showSeveralMatches(const GuestSearchResult& result);
    void loadSingleMatch(const DecodedGuest& guest);
    void showGuestPicture(const QString& index);
    void fitGuestPicture();
    void focusSearchFieldAtEnd();
    // The focus into suchfeld with its words selected (after a search found nothing).
    void selectSearchWords();
    // Sperrliste, Print2 and logs as the loaded branch and its block list say.
    void showBranchButtons();
    void showBranchProgress(int done, int total);
    // The server indicator and the stale flag after the requests of a branch load or
    // refresh; failed: one of them did not complete.
    void showServerState(const QString& branchKey, bool failed);
    void tellUnrefreshedBranches();
    void hideBranchProgress();
    // Runs work on a thread of its own while the window waits painting (runWaiting);
    // on this thread when the console has no waiter.
    void runOffThread(const QString& what, const std::function<void()>& work);

    // Every request of the window and its parts passes here: the first one the server
    // answers after an outage clears the server indicator.
    ServerAnswerWatch m_answers;
    ConsoleContext m_context;
    ConsoleState m_state;
    MainWindowUi m_ui;
    WatchingDataServer m_watch; // the branch loads' requests: did the server answer?
    GuestDataService m_guestData;
    QTimer m_timer1;
    QPointer<PasswordPrompt> m_prompt;
    QList<std::function<bool()>> m_discardChecks;

    qsizetype m_list1Count = 0;    // entries of List1, the raw record lines
    GuestList m_suchenergebnis;    // suchenergebnis: guests of the last search
    QStringList m_sperrlistall;    // sperrlistall: block lists of all branches
    QStringList m_allPrintEntries; // their entries as printed (with kind and end)
    QStringList m_printtext;       // printtext: lines of the last printout
    GuestSearchIndex m_searchIndex;
    PendingSearchIndex m_pendingIndex; // the index of a branch just loaded, being built
    BackgroundRelease m_release;       // the guests of the branch loaded before
    QElapsedTimer m_progressPainted;   // the last time branchProgress was painted
    static constexpr int kProgressPaintMs = 100;
    SearchOutcome m_lastSearch = SearchOutcome::NotRun;
    // The loaded branch has entries for Ergebnisse (kept also where the list itself
    // is not built).
    bool m_branchHasResults = false;
    std::unique_ptr<Printer> m_printer;
    QPixmap m_guestPicture; // as loaded; scaled to GBild on every resize
    bool m_guestPictureIsIdScan = false;
    bool m_searchingAllBranches = false;
    bool m_selectingInCode = false;
    int m_rowSelectedBeforePress = -1;
    QList<QPointer<QObject>> m_attachedParts;
    GuestRecord m_formBaseline;         // the form as last loaded or stored
    QStringList m_unrefreshed;          // branches a loop over all branches could not refresh
    bool m_overAllBranches = false;     // the all-branch printout is collecting
    bool m_printingAllBranches = false; // the printout of all block lists is being made
    int m_nextSearchBranch = 0;         // the row of lics "weiter suchen" goes on with
    QString m_nextSearchText;           // the words the search in all branches looks for
    bool m_waitCancelled = false;       // "Abbrechen" ended a wait since the flag was reset
    int m_branchRow = -1;               // the row of lics whose guests are loaded
    QString m_typedSearch;              // the search words as typed, while a search runs
};

} // namespace korvalo
