#pragma once

#include "io/poll_timer.h"
#include "messages/message_rules.h"
#include "messages/message_service.h"
#include "state/console_context.h"
#include "state/console_state.h"

#include <QDialog>
#include <QHash>
#include <QPlainTextEdit>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace korvalo {

class PictureBox;
class Printer;

// Text1: a text box that reports the word a double click selected.
class MessageTextBox : public QPlainTextEdit {
    Q_OBJECT
public:
    using QPlainTextEdit::QPlainTextEdit;

Q_SIGNALS:
    void wordDoubleClicked(const QString& word);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

// What the message center does in the console around it.
struct MessageCenterActions {
    // Searches every branch for a guest identifier (double-clicked in Text1).
    std::function<void(const QString& words)> searchAllBranchesFor;
    // Shows the caption of the button that opens the window (it counts the unread
    // head-office messages).
    std::function<void(const QString& caption)> showButtonCaption;
};

// What the message center is built with: the console's state (the chosen branch is
// the recipient when none is picked, the branch rows fill the picker), the services
// of the main window and the actions.
struct MessageCenterInput {
    ConsoleState& state;
    const ConsoleContext& context;
    MessageCenterActions actions;
};

// The window MessCenterM: the messages between the head office and the branches.
// Lives from its first use to the end of the program; closing hides it, and while
// hidden it polls the server every eleven ticks of its timer.
class MessageCenterWindow : public QDialog {
    Q_OBJECT
public:
    MessageCenterWindow(MessageCenterInput input, std::unique_ptr<PollTimer> timer, QWidget* parent);
    ~MessageCenterWindow() override;

    // The load: recipients and the chosen branch, then Check_mess.
    // opening: the main window's button opens the window right after, so news are
    // shown in it rather than in a modal window of their own.
    void Form_Load(bool opening = false);
    bool loaded() const { return m_loaded; }

    // The main window's button: stops the poll and shows the window non-modal.
    void openFromButton();
    // A branch is about to be requested: without a choice in Combo1 it becomes the
    // recipient, and Licname shows it.
    void followChosenBranch();

    // Lists the unread messages, writes the counts and the button's caption, and
    // pops up with the newest head-office message when their number changed.
    // False when the server could not be asked (the lists stay empty).
    bool Check_mess();
    void Timer1_Timer();

    void lookmain_Click(int index);
    void lookfilial_Click(int index);
    void messread_Click();
    void Combo1_Click(int index);
    void sendmess_Click();
    void Send_all();
    void druck_Click();
    void Text1_DblClick(const QString& word);
    void setend_Click();

    // Where printouts go (the default printer, else a PDF in the print folder).
    void setPrinter(std::unique_ptr<Printer> printer);

    PollTimer& timer1() { return *m_timer; }
    // List1 and List2 with their selected positions (-1: none).
    const QStringList& List1() const { return m_list1; }
    const QStringList& List2() const { return m_list2; }
    int List1Index() const { return m_list1Index; }
    int List2Index() const { return m_list2Index; }

    QComboBox* Combo1() const { return m_combo1; }
    QLabel* Licname() const { return m_licname; }
    QLabel* notiz() const { return m_note; }
    // The recipient a click on "abschicken" sends to (Licname shows it).
    const MessageRecipient& recipient() const { return m_recipient; }
    MessageTextBox* Text1() const { return m_text1; }
    QLabel* meldung() const { return m_meldung; }
    QPushButton* lookmain(int i) const { return m_lookmain.at(size_t(i)); }
    QPushButton* lookfilial(int i) const { return m_lookfilial.at(size_t(i)); }
    QLabel* messnr(int i) const { return m_messnr.at(size_t(i)); }
    QPushButton* messread() const { return m_messread; }
    QPushButton* sendmess() const { return m_sendmess; }
    QPushButton* druck() const { return m_druck; }
    PictureBox* setend() const { return m_setend; }
    QLabel* nextlook() const { return m_nextlook; }
    QProgressBar* sendProgress() const { return m_sendProgress; }
    QLabel* printNote() const { return m_printNote; }

public Q_SLOTS:
    void reject() override; // Esc closes as the close picture does

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct Group;
    // The window section by section, each in a function of its own.
    void buildUi();
    QHBoxLayout* buildFrame();
    void buildBrowsing(QHBoxLayout* body);
    QGroupBox* buildBrowseGroup(const QString& title, const QString& name, const QString& newest,
                                std::array<QPushButton*, 3>& buttons, QLabel*& number,
                                const QString& numberName);
    void buildComposer(QHBoxLayout* body);
    void buildRecipient(QVBoxLayout* right);
    void buildActions(QVBoxLayout* right);
    void connectControls();
    void look(Group& group, int index);
    void chooseRecipient(int index);
    // The branch chosen now (an empty label when none is).
    MessageRecipient defaultRecipient() const;
    // Licname shows the recipient a click on "abschicken" sends to.
    void showRecipient();
    QString sendFailureText(MessageService::SendResult result) const;
    MessageService::SendResult sendTo(const MessageRecipient& to);
    void showBrowseButtons();

    ConsoleState& m_state;
    const ConsoleContext m_context;
    MessageCenterActions m_actions;
    std::unique_ptr<PollTimer> m_timer;
    MessageService m_service;
    std::unique_ptr<Printer> m_printer;
    bool m_loaded = false;
    bool m_opening = false;

    QStringList m_list1; // List1: unread messages to the head office
    QStringList m_list2; // List2: messages the branches have not read yet
    int m_list1Index = -1;
    int m_list2Index = -1;
    // The head-office message Text1 shows (empty: none), which messread deletes.
    QString m_shownHeadOffice;
    // The recipient a message goes to; Licname shows it.
    MessageRecipient m_recipient;
    // The caption last given to the button (empty: none yet).
    QString m_buttonCaption;
    // Sends whose reply never came, by recipient: the server may hold them already.
    struct Unconfirmed {
        QString name;
        QString text;
    };
    QHash<QString, Unconfirmed> m_unconfirmed;

    QComboBox* m_combo1 = nullptr;
    QLabel* m_licname = nullptr;
    QLabel* m_note = nullptr; // what the window shows, beside the recipient
    MessageTextBox* m_text1 = nullptr;
    QLabel* m_meldung = nullptr;
    std::array<QPushButton*, 3> m_lookmain{};
    std::array<QPushButton*, 3> m_lookfilial{};
    std::array<QLabel*, 2> m_messnr{};
    QPushButton* m_messread = nullptr;
    QPushButton* m_sendmess = nullptr;
    QPushButton* m_druck = nullptr;
    PictureBox* m_setend = nullptr;
    QLabel* m_nextlook = nullptr;
    QProgressBar* m_sendProgress = nullptr;
    QLabel* m_printNote = nullptr;
};

} // namespace korvalo
