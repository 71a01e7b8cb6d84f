#pragma once

#include "oasis/portal_opener.h"
#include "oasis/portal_script.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QWebEngineView;

namespace korvalo {

class PictureBox;
class PortalEngine;

// OASISWeb: the OASIS portal in an embedded browser, logged in with the active login
// without typing it, in manage-blocks mode going on to the block-management page.
// Driven by completed page loads and timers; the page's text is read as the browser
// holds it (its document element's outer HTML), the form and elements named by the
// field map oasis2.ini (read each time a value is needed). The pages are handled by
// PortalEngine; the window adds the status panel, the full-screen page and the
// timers of the login outcome and the block-page watch.
class OasisWebWindow : public QDialog {
    Q_OBJECT
public:
    OasisWebWindow(const QString& oasis2Ini, QWidget* parent = nullptr);
    ~OasisWebWindow() override;

    // The opener's inputs: LoginSite, B, BN, P and SperrenV.
    void setRequest(const PortalRequest& request);

    // Handlers, public so that tests can drive a timer instead of waiting for it.
    void TimerStart_Timer();
    void TimerProbs_Timer();
    void TimerSperre_Timer();
    void TimerUnload_Timer();
    void Show_Website();
    void Picture7_Click();

    // The hold after a failed login (5000 ms, the GUI thread blocked); tests replace it.
    void setHold(std::function<void(int ms)> hold) { m_hold = std::move(hold); }

    int pageStep() const;
    int pollCount() const { return m_pollCount; }
    const QString& lastPageHtml() const;
    QString meldung() const;
    bool websiteShown() const { return m_websiteShown; }
    QWebEngineView* browser() const { return m_browser; }
    QTimer& timerProbs() { return m_timerProbs; }
    QTimer& timerSperre() { return m_timerSperre; }
    QTimer& timerUnload() { return m_timerUnload; }
    // What the window did to the pages, in order: "fill", "click:<name>".
    const QStringList& actions() const;
    // Script dialogs of the page answered without showing: "alert: text", ...
    QStringList answeredDialogs() const;
    // Every text the status line was given, in order.
    const QStringList& statusHistory() const { return m_statusHistory; }
    // Completed page loads handled so far.
    int pagesHandled() const;

    static constexpr int kHoldAfterFailedLoginMs = 5000;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void blockWatch(const QString& html);
    void loginOutcome(const QString& html);
    void setMeldung(const QString& text);
    void placeCloseIcon();
    void resetState();
    bool manageBlocks() const;

    QString m_oasis2Ini;
    QLineEdit* m_loginSite;
    QLineEdit* m_b;
    QLineEdit* m_bn;
    QLineEdit* m_p;
    QCheckBox* m_sperrenV;
    QFrame* m_picAbf;
    QLabel* m_meldung;
    PictureBox* m_picture7;
    QWebEngineView* m_browser;
    PortalEngine* m_engine;
    QTimer m_timerStart;
    QTimer m_timerProbs;
    QTimer m_timerSperre;
    QTimer m_timerUnload;
    std::function<void(int)> m_hold;

    int m_pollCount = 0; // polls of the block-page watch
    bool m_websiteShown = false;
    bool m_opened = false;
    QStringList m_statusHistory;
};

// Opens an OasisWebWindow modally (through the dialog seam), or says why the browser
// cannot start.
void openOasisWebWindow(QWidget* parent, const LocalFolders& folders, const PortalRequest& request);
// Makes openPortal open an OasisWebWindow in this program.
void installOasisWebWindow();

} // namespace korvalo
