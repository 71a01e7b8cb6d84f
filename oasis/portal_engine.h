#pragma once

#include "oasis/oasis_login.h"
#include "oasis/portal_script.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QWebEngineView;

namespace korvalo {

class PortalPage;

// The automation of the OASIS portal in an embedded browser, shared by the portal
// window and the OASIS agent. Each completed document (the page or one of its frames)
// is read as the browser holds it (the document element's outer HTML) and handled:
//
//  1. "Kein Zugriff auf Seite": noAccess(), nothing more for this page.
//  2. the login page ("Betriebsstättenkennung" or "Mitarbeiterkennung"): step 1,
//     loginPageShown().
//  3. the post-login page ("Spielerdaten - Status abfragen"): step 3 with block
//     management on, else 0; afterLoginShown().
//  4. step 1: the login fields of the form [LOG] F are filled, the element [LOG] B is
//     clicked, then step 3 (block management on) or 0; with a login value empty step
//     0. loginSubmitted(complete).
//  5. else step 3: the element [SPERRE] BN is clicked, blocksOpened().
//
// The names come from the field map oasis2.ini, read each time a value is needed. A
// field or element that is not on the page is skipped silently. The signals are sent
// while the page is handled, so a receiver of loginPageShown() or afterLoginShown()
// may still change the step before the steps 4 and 5 look at it.
//
// The page's own script dialogs (alert, confirm, prompt) never show: they are
// answered at once as the Enter key would (confirm and prompt with their default), so
// no key press goes to any window. Certificate errors are refused. The browser
// profile lives in memory only: nothing of the portal's session reaches the disk.
class PortalEngine : public QObject {
    Q_OBJECT
public:
    // Drives view, whose page it replaces with its own.
    PortalEngine(QString oasis2Ini, QWebEngineView* view);
    ~PortalEngine() override;

    void setLogin(const OasisLogin& login) { m_login = login; }
    const OasisLogin& login() const { return m_login; }
    void setManageBlocks(bool on) { m_manageBlocks = on; }
    bool manageBlocks() const { return m_manageBlocks; }

    // The first navigation: to address, step 1.
    void navigate(const QString& address);
    // From now on no page is handled and no read delivers its text (the owner goes).
    void stop();
    // Step 0, the last page forgotten.
    void reset();

    // Reads the page; then runs with its text (not after stop()).
    void readPage(std::function<void(const QString& html)> then);
    // Runs script in the page; then (if given) with its result (not after stop()).
    void runScript(const QString& script, std::function<void(const QVariant& result)> then = {});
    // Clicks the element with that id or name (noted in actions()); then (if given)
    // with whether there was one.
    void click(const QString& idOrName, std::function<void(bool clicked)> then = {});

    // A value of the field map; fallback when the file, section or key is missing.
    QString mapValue(const QString& section, const QString& key, const QString& fallback = {}) const;
    PortalFieldMap fieldMap() const;

    // 0 nothing pending, 1 login expected, 3 open block management, -1 error page.
    int pageStep() const { return m_pageStep; }
    void setPageStep(int step) { m_pageStep = step; }
    const QString& lastPageHtml() const { return m_lastPageHtml; }
    // What was done to the pages, in order: "fill", "click:<name>".
    const QStringList& actions() const { return m_actions; }
    // Script dialogs of the page answered without showing: "alert: text", ...
    QStringList answeredDialogs() const;
    // Completed documents handled so far.
    int pagesHandled() const { return m_pagesHandled; }
    QWebEngineView* view() const { return m_view; }

Q_SIGNALS:
    void noAccess();
    void loginPageShown();
    void afterLoginShown();
    // complete: user id, user number and password were all given.
    void loginSubmitted(bool complete);
    void blocksOpened();
    // After each handled document, with its text.
    void pageHandled(const QString& html);

private:
    void pageCompleted();
    void handlePage(const QString& html);

    QString m_oasis2Ini;
    QWebEngineView* m_view;
    PortalPage* m_page;
    OasisLogin m_login;
    bool m_manageBlocks = false;
    bool m_stopped = false;
    int m_pageStep = 0;
    QString m_lastPageHtml;
    QStringList m_actions;
    int m_pagesHandled = 0;
};

} // namespace korvalo
