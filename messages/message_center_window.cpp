/*
 * Lets a user browse the two message lists the server holds (to the head office and to branches),
 * delete a shown head-office message, write a message and send it to one branch, MAIN or every
 * branch, and print the text. A poll timer ticks each second, and Timer1_Timer counts the ticks in
 * the hidden nextlook label, calling Check_mess when the count passes kPollEvery. Check_mess
 * refetches both lists, updates the counts and the button caption, and shows the newest
 * head-office message when that caption changed. Browsing goes through look, which a Group binds
 * to one list, its selected index and its buttons. Sending goes through sendTo, which remembers
 * sends without reply per recipient. Opening from the button stops polling, and hiding the window
 * starts it again.
 */
#include "messages/message_center_window.h"

#include "widgets/dialogs.h"
#include "widgets/print_logo.h"
#include "widgets/printer.h"
#include "widgets/screen_area.h"
#include "widgets/title_strip.h"
#include "widgets/widget_helpers.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStringListModel>
#include <QStyle>
#include <QTextCursor>
#include <QVBoxLayout>

namespace korvalo {

namespace {

// The counter starts at "0", ticks 1 to 10 only raise it, and tick 11 gives 11 > 10, so Check_mess
// runs every 11 ticks, about 11 seconds at kPollIntervalMs.
constexpr int kPollEvery = 10; // the check runs when nextlook passes this
// Used only for the QtPollTimer built when the constructor gets no timer.
constexpr int kPollIntervalMs = 1000;

// The picture of the print button.
QIcon printerIcon() {
    // A transparent background, so only the drawing shows on the button.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x1f, 0x3a, 0x5f), 2));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(9, 3, 14, 10)); // paper going in
    p.setBrush(QColor(0x5b, 0x6b, 0x80));
    p.drawRoundedRect(QRectF(3, 11, 26, 12), 3, 3); // body
    p.setBrush(Qt::white);
    p.drawRect(QRectF(9, 19, 14, 10)); // paper coming out
    p.setPen(QPen(QColor(0x1f, 0x3a, 0x5f), 1.5));
    p.drawLine(QPointF(12, 23), QPointF(20, 23));
    p.drawLine(QPointF(12, 26), QPointF(18, 26));
    return QIcon(pixmap);
}

} // namespace

void MessageTextBox::mouseDoubleClickEvent(QMouseEvent* event) {
    // The box selects the word under the pointer first.
    QPlainTextEdit::mouseDoubleClickEvent(event);
    // The text sent is whatever the base handler selected; Text1_DblClick searches it for a guest
    // identifier.
    Q_EMIT wordDoubleClicked(textCursor().selectedText());
}

// One of the two browse groups: a list, its selection and its controls.
struct MessageCenterWindow::Group {
    // The members are references to the window's own list, index and buttons, so look changes
    // m_list1Index or m_list2Index directly. A Group is built on the stack per click and must not
    // outlive the window.
    QStringList& list;
    int& selected;
    std::array<QPushButton*, 3>& buttons;
    QLabel* number;      // messnr of this group
    QLabel* otherNumber; // messnr of the other group
    // Decides whether look sets m_shownHeadOffice and offers "Nachricht löschen".
    bool headOffice;
};

// A null timer is replaced by a QtPollTimer. The tick callback is connected and the timer enabled
// only after buildUi, so the first tick finds every label in place.
MessageCenterWindow::MessageCenterWindow(MessageCenterInput input, std::unique_ptr<PollTimer> timer,
                                         QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_state(input.state), m_context(input.context),
      m_actions(std::move(input.actions)),
      m_timer(timer ? std::move(timer) : std::make_unique<QtPollTimer>(kPollIntervalMs)),
      m_service(m_context.server, m_context.account) {
    setObjectName(QStringLiteral("MessCenterM"));
    setWindowTitle(QStringLiteral("Message Center"));
    // Not modal, so the main window stays usable; Check_mess can still run it modally through
    // Dialogs::runModal.
    setModal(false);
    buildUi();

    // The default printer; setPrinter can replace it later.
    auto printer =
        std::make_unique<SystemPrinter>(m_context.folders, m_context.clock, QStringLiteral("Nachricht"));
    printer->setLogo(printLogo());
    m_printer = std::move(printer);

    // The lambda captures this, which is why the destructor clears the callback.
    m_timer->onTick([this] { Timer1_Timer(); });
    m_timer->setEnabled(true);
}

MessageCenterWindow::~MessageCenterWindow() {
    // The callback is cleared before the timer is disabled, so no tick can reach a window that is
    // being destroyed.
    m_timer->onTick({});
    m_timer->setEnabled(false);
}

void MessageCenterWindow::buildUi() {
    resize(1000, 640);
    // The frame returns the body layout that the browsing and composer parts fill. connectControls
    // comes last because it needs every control to exist.
    QHBoxLayout* body = buildFrame();
    buildBrowsing(body);
    buildComposer(body);
    // The frameless dialog gets its border from this rule, matched by the object name set in the
    // constructor.
    setStyleSheet(QStringLiteral("QDialog#MessCenterM { border: 1px solid #1f3a5f; }"));
    connectControls();
}

// The title strip with the close picture, and below it the scrolling body.
QHBoxLayout* MessageCenterWindow::buildFrame() {
    auto* outer = new QVBoxLayout(this);
    // The 1 px margins leave room for that border.
    outer->setContentsMargins(1, 1, 1, 1);
    outer->setSpacing(0);

    auto* strip = new TitleStrip(this, false);
    strip->caption()->setText(QStringLiteral("Message Center"));
    // The strip's picture serves as the close control; connectControls ties it to setend_Click.
    m_setend = strip->rx();
    m_setend->setObjectName(QStringLiteral("setend"));
    m_setend->setToolTip(QStringLiteral("Schließen"));
    outer->addWidget(strip);

    // The window stays inside the screen's available area; below the title strip its
    // content scrolls where the area is too small for it.
    auto* bodyWidget = new QWidget(this);
    bodyWidget->setObjectName(QStringLiteral("messBody"));
    auto* body = new QHBoxLayout(bodyWidget);
    body->setContentsMargins(12, 12, 12, 12);
    body->setSpacing(14);
    outer->addWidget(scrollingBody(bodyWidget, this), 1);
    keepInsideAvailableArea(this);
    return body;
}

// ---- Left: browsing the two lists, deleting, the counts ----

void MessageCenterWindow::buildBrowsing(QHBoxLayout* body) {
    auto* left = new QVBoxLayout;
    left->setSpacing(10);
    // The first group is paired with m_messnr[0] and the second with m_messnr[1]; lookmain_Click
    // and lookfilial_Click rely on this pairing when they build their Group.
    left->addWidget(buildBrowseGroup(QStringLiteral("Nachrichten an die Zentrale"),
                                     QStringLiteral("lookmain"), QStringLiteral("letzte MAIN  Nachrichten"),
                                     m_lookmain, m_messnr[0], QStringLiteral("messnr_0")));
    left->addWidget(buildBrowseGroup(QStringLiteral("Nachrichten an Filialen"), QStringLiteral("lookfilial"),
                                     QStringLiteral("letzte Nachrichten an Filiale abrufen"), m_lookfilial,
                                     m_messnr[1], QStringLiteral("messnr_1")));
    // Hidden until look shows a head-office message.
    m_messread = makeButton(this, QStringLiteral("messread"), QStringLiteral("Nachricht löschen"));
    m_messread->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    m_messread->hide();
    left->addWidget(m_messread);
    left->addStretch(1);
    m_meldung = makeLabel(this, QStringLiteral("meldung"));
    m_meldung->setWordWrap(true);
    m_meldung->setFrameShape(QFrame::StyledPanel);
    m_meldung->setMargin(6);
    left->addWidget(m_meldung);
    // Holds the tick counter as text, starting at "0". It stays hidden and Timer1_Timer reads and
    // writes it.
    m_nextlook = makeLabel(this, QStringLiteral("nextlook"), QStringLiteral("0"));
    m_nextlook->hide();
    auto* leftPanel = new QWidget(this);
    leftPanel->setLayout(left);
    left->setContentsMargins(0, 0, 0, 0);
    leftPanel->setFixedWidth(300);
    body->addWidget(leftPanel);
}

// A browse group: the newest message, the arrows to older and newer ones, and the
// position of the message shown.
QGroupBox* MessageCenterWindow::buildBrowseGroup(const QString& title, const QString& name,
                                                 const QString& newest, std::array<QPushButton*, 3>& buttons,
                                                 QLabel*& number, const QString& numberName) {
    auto* group = new QGroupBox(title, this);
    auto* box = new QVBoxLayout(group);
    // Button 0 is the newest, 1 is older and 2 is newer, matching look's index cases and the i
    // that connectControls passes.
    buttons[0] = makeButton(group, name + QStringLiteral("_0"), newest);
    box->addWidget(buttons[0]);
    auto* arrows = new QHBoxLayout;
    buttons[1] = makeButton(group, name + QStringLiteral("_1"), QStringLiteral("ältere"));
    buttons[1]->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    buttons[1]->setToolTip(QStringLiteral("Ältere Nachricht anzeigen"));
    buttons[2] = makeButton(group, name + QStringLiteral("_2"), QStringLiteral("neuere"));
    buttons[2]->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    buttons[2]->setToolTip(QStringLiteral("Neuere Nachricht anzeigen"));
    // A hidden arrow keeps its place, so the other one does not grow into it.
    for (QPushButton* arrow : {buttons[1], buttons[2]}) {
        QSizePolicy policy = arrow->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        arrow->setSizePolicy(policy);
        arrows->addWidget(arrow);
    }
    box->addLayout(arrows);
    // Hidden until look shows the position of a message.
    number = makeLabel(group, numberName);
    number->hide();
    box->addWidget(number);
    return group;
}

// ---- Right: recipient, text, print and send ----

void MessageCenterWindow::buildComposer(QHBoxLayout* body) {
    auto* right = new QVBoxLayout;
    right->setSpacing(8);
    buildRecipient(right);

    m_text1 = new MessageTextBox(this);
    m_text1->setObjectName(QStringLiteral("Text1"));
    // No wrapping and a monospace font, so each line keeps its columns and the ruler look appends
    // lines up with the text.
    m_text1->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_text1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setStyleHint(QFont::Monospace);
    // Only the family changes; the box keeps its own point size.
    mono.setPointSizeF(m_text1->font().pointSizeF());
    m_text1->setFont(mono);
    right->addWidget(m_text1, 1);

    m_sendProgress = new QProgressBar(this);
    m_sendProgress->setObjectName(QStringLiteral("sendProgress"));
    // %v and %m are the bar's value and maximum, so Send_all shows, for example, "Filiale 3 von
    // 40".
    m_sendProgress->setFormat(QStringLiteral("Filiale %v von %m"));
    m_sendProgress->hide();
    right->addWidget(m_sendProgress);

    buildActions(right);
    body->addLayout(right, 1);
}

// The recipient picker, the recipient a click on "abschicken" sends to, and the note
// beside it.
void MessageCenterWindow::buildRecipient(QVBoxLayout* right) {
    auto* recipientRow = new QHBoxLayout;
    recipientRow->addWidget(new QLabel(QStringLiteral("Empfänger:"), this));
    m_combo1 = new QComboBox(this);
    m_combo1->setObjectName(QStringLiteral("Combo1"));
    // Shown while the index is -1, which Form_Load sets. An index of -1 means the recipient is the
    // branch of the main window.
    m_combo1->setPlaceholderText(QStringLiteral("Empfänger wählen..."));
    m_combo1->setMinimumWidth(320);
    m_combo1->setMaxVisibleItems(20);
    recipientRow->addWidget(m_combo1);
    m_licname = makeLabel(this, QStringLiteral("Licname"));
    m_licname->setFont(scaledFont(m_licname->font(), 1.1, true));
    // A long branch name takes a second line instead of widening the window.
    m_licname->setWordWrap(true);
    recipientRow->addSpacing(12);
    recipientRow->addWidget(m_licname, 1);
    right->addLayout(recipientRow);
    m_note = makeLabel(this, QStringLiteral("notiz"));
    m_note->setStyleSheet(QStringLiteral("color: #1f3a5f;"));
    right->addWidget(m_note);
}

// The print note, printing and sending.
void MessageCenterWindow::buildActions(QVBoxLayout* right) {
    auto* actions = new QHBoxLayout;
    m_printNote = makeLabel(this, QStringLiteral("printNote"));
    m_printNote->setWordWrap(true);
    actions->addWidget(m_printNote, 1);
    m_druck = makeButton(this, QStringLiteral("druck"), QStringLiteral("Drucken"));
    m_druck->setIcon(printerIcon());
    m_druck->setIconSize(QSize(24, 24));
    m_druck->setToolTip(QStringLiteral("Den angezeigten Text drucken"));
    actions->addWidget(m_druck);
    m_sendmess = makeButton(this, QStringLiteral("sendmess"), QStringLiteral("abschicken"));
    m_sendmess->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    m_sendmess->setMinimumWidth(140);
    actions->addWidget(m_sendmess);
    right->addLayout(actions);
}

void MessageCenterWindow::connectControls() {
    for (int i = 0; i < 3; ++i) {
        // i selects newest, older or newer in look.
        connect(m_lookmain.at(size_t(i)), &QPushButton::clicked, this, [this, i] { lookmain_Click(i); });
        connect(m_lookfilial.at(size_t(i)), &QPushButton::clicked, this, [this, i] { lookfilial_Click(i); });
    }
    connect(m_messread, &QPushButton::clicked, this, &MessageCenterWindow::messread_Click);
    // activated fires only on a user's choice, not on setCurrentIndex, so Send_all calls
    // chooseRecipient itself.
    connect(m_combo1, &QComboBox::activated, this, &MessageCenterWindow::Combo1_Click);
    connect(m_sendmess, &QPushButton::clicked, this, &MessageCenterWindow::sendmess_Click);
    connect(m_druck, &QPushButton::clicked, this, &MessageCenterWindow::druck_Click);
    connect(m_setend, &PictureBox::clicked, this, &MessageCenterWindow::setend_Click);
    connect(m_text1, &MessageTextBox::wordDoubleClicked, this, &MessageCenterWindow::Text1_DblClick);
}

void MessageCenterWindow::setPrinter(std::unique_ptr<Printer> printer) {
    // A null printer is ignored and the current one kept.
    if (printer)
        m_printer = std::move(printer);
}

// ---- Load and check -------------------------------------------------------------------

void MessageCenterWindow::Form_Load(bool opening) {
    // Lets openFromButton run the load only once.
    m_loaded = true;
    m_combo1->clear();
    // Rows 0 and 1 are fixed. Branches start at row 2, which chooseRecipient and Send_all rely on.
    m_combo1->addItem(QStringLiteral(" - ALLE Filialen - "));
    m_combo1->addItem(QStringLiteral(" - MAIN - "));
    // A branch is listed as "postcode name"; its row of the branch list is the data.
    for (const QString& row : m_state.branchRows())
        m_combo1->addItem(branchRowCaption(row), row);
    // No row is chosen, so showRecipient falls back to defaultRecipient.
    m_combo1->setCurrentIndex(-1);
    showRecipient();

    // While m_opening is set, a new message does not run the window modally, because
    // openFromButton shows it right after.
    m_opening = opening;
    Check_mess();
    m_opening = false;
}

bool MessageCenterWindow::Check_mess() {
    // Cleared first, so after a failed listing look finds empty lists and returns at once.
    m_list1.clear();
    m_list2.clear();
    m_list1Index = -1;
    m_list2Index = -1;

    const MessageService::Listing listing = m_service.List_Messages();
    if (listing.unreachable || listing.refused) {
        // What the server holds is unknown: no counts, and the button keeps its caption.
        m_meldung->setText(listing.unreachable
                               ? messageServerUnreachableText()
                               : QStringLiteral("Der Server hat die Abfrage der Nachrichten abgelehnt."));
        return false;
    }
    m_list1 = listing.lists.headOffice;
    m_list2 = listing.lists.branches;
    m_meldung->setText(messageCountsText(m_list1.size(), m_list2.size()));

    const QString caption = messageButtonCaption(m_list1.size());
    // The captions are compared, not the lists. A poll that finds the same count therefore does
    // not jump back to the newest message the user moved away from.
    const bool countChanged = caption != m_buttonCaption;
    m_buttonCaption = caption;
    if (m_actions.showButtonCaption)
        m_actions.showButtonCaption(caption);
    // With no head-office message, or an unchanged caption, nothing is shown or opened.
    if (m_list1.isEmpty() || !countChanged)
        return true;
    lookmain_Click(0);
    // The recipient stays in Licname; what is shown is said beside it.
    showRecipient();
    m_note->setText(QStringLiteral("Neueste Nachricht wird angezeigt."));
    // A window already shown stays as it is; the button shows it right after a load.
    if (!isVisible() && !m_opening)
        Dialogs::runModal(*this);
    return true;
}

void MessageCenterWindow::Timer1_Timer() {
    // A counter text that is not a number reads as 0.
    const int next = m_nextlook->text().toInt() + 1;
    if (next > kPollEvery) {
        m_nextlook->setText(QStringLiteral("0"));
        Check_mess();
        return;
    }
    m_nextlook->setText(QString::number(next));
}

void MessageCenterWindow::followChosenBranch() {
    // Only changes what is shown while no row is chosen; a chosen row keeps its recipient.
    showRecipient();
}

void MessageCenterWindow::openFromButton() {
    if (!m_loaded)
        Form_Load(true);
    showRecipient();
    // Polling stops while the window is open from the button; setend_Click starts it again.
    m_timer->setEnabled(false);
    show();
    raise();
    activateWindow();
}

// ---- Browsing -------------------------------------------------------------------------

void MessageCenterWindow::lookmain_Click(int index) {
    // This group's position label is m_messnr[0], and look hides the other group's m_messnr[1].
    Group group{m_list1, m_list1Index, m_lookmain, m_messnr[0], m_messnr[1], true};
    look(group, index);
}

void MessageCenterWindow::lookfilial_Click(int index) {
    Group group{m_list2, m_list2Index, m_lookfilial, m_messnr[1], m_messnr[0], false};
    look(group, index);
}

void MessageCenterWindow::look(Group& g, int index) {
    const int n = int(g.list.size());
    // With an empty list nothing changes: not the text, not the buttons, not the selection.
    if (n == 0)
        return;
    // Messages to branches cannot be deleted here.
    if (!g.headOffice)
        m_messread->hide();
    // The buttons are disabled while the message is read and enabled again afterwards.
    for (QPushButton* b : g.buttons)
        b->setEnabled(false);
    m_text1->clear();

    QPushButton* up = g.buttons[1];
    QPushButton* down = g.buttons[2];
    switch (index) {
    // Newest is n - 1, and the down arrow is always hidden. The up arrow is shown only when there
    // are at least two messages.
    case 0: // newest
        if (n >= 2) {
            up->show();
            down->show();
        }
        g.selected = n - 1;
        down->hide();
        break;
    case 1: // older
        // With no selection, older goes to 0. For n = 5, -1 becomes 1 and then 0; a selection of 3
        // becomes 2.
        if (g.selected < 0)
            g.selected = qMin(1, n - 1);
        g.selected = qMax(0, g.selected - 1);
        if (n == 1)
            g.selected = 0;
        if (n >= 2) {
            up->show();
            down->show();
        }
        if (g.selected == 0)
            up->hide();
        break;
    case 2: // newer
        // With no selection, newer goes to the newest, n - 1.
        g.selected = g.selected < 0 ? n - 1 : qMin(n - 1, g.selected + 1);
        if (n >= 2) {
            up->show();
            down->show();
        }
        if (g.selected == n - 1)
            down->hide();
        break;
    default:
        break;
    }
    // Keeps selected within 0 to n - 1 for the at() below.
    g.selected = qBound(0, g.selected, n - 1);

    const QString name = g.list.at(g.selected);
    // What "Nachricht löschen" deletes: the message shown, whatever a poll does to
    // the list meanwhile.
    m_shownHeadOffice = g.headOffice ? name : QString();
    const QString ruler = messageRuler();
    // The header is built from the name and the branch rows, followed by the body, a newline, the
    // ruler and a final newline.
    m_text1->setPlainText(messageHeader(name, m_state.branchRows()) +
                          messageBodyText(m_service.Read_Message(name)) + u'\n' + ruler + u'\n');

    g.number->setText(messagePositionText(g.selected));
    g.number->show();
    // Only one group's position is visible at a time.
    g.otherNumber->hide();
    for (QPushButton* b : g.buttons)
        b->setEnabled(true);
    // Deleting is offered only for head-office messages, and only once one has been read.
    if (g.headOffice)
        m_messread->show();
}

void MessageCenterWindow::showBrowseButtons() {
    // Shows all six buttons, including arrows that look hid.
    for (QPushButton* b : m_lookmain)
        b->show();
    for (QPushButton* b : m_lookfilial)
        b->show();
}

void MessageCenterWindow::messread_Click() {
    // The message shown is the one deleted, also when a poll has refilled List1 since.
    if (m_shownHeadOffice.isEmpty())
        return;
    const QString name = m_shownHeadOffice;
    if (!Dialogs::destructiveQuestion(this, QStringLiteral("Frage"),
                                      QStringLiteral("Diese Nachricht wirklich löschen?")))
        return;
    const bool deleted = m_service.Delete_Message(name);
    // Cleared whatever the result, so a second click does nothing until look shows another
    // message.
    m_shownHeadOffice.clear();
    // What happened, told after the counts of the listing: the listing shows what
    // the server holds, also when the reply to the delete was lost.
    const bool listed = Check_mess();
    // If the listing worked and the name is gone, success is appended. If the listing worked and
    // the name is still there, or the listing failed and the delete failed, the "not deleted" text
    // is put in front. If the listing failed but the delete reported success, only Check_mess's
    // failure text stays.
    if (listed && !m_list1.contains(name))
        m_meldung->setText(m_meldung->text() + QStringLiteral(" Die Nachricht wurde gelöscht."));
    else if (listed || !deleted)
        m_meldung->setText(QStringLiteral("Die Nachricht wurde nicht gelöscht. ") + m_meldung->text());
    m_text1->clear();
    m_messnr[0]->hide();
    m_messnr[1]->hide();
    showBrowseButtons();
    m_messread->hide();
}

// ---- Recipient and sending ----------------------------------------------------------------

void MessageCenterWindow::Combo1_Click(int index) {
    chooseRecipient(index);
}

void MessageCenterWindow::chooseRecipient(int index) {
    m_messread->hide();
    // An index out of range, such as -1, leaves the recipient as it was.
    if (index < 0 || index >= m_combo1->count())
        return;
    m_note->clear();
    if (index == 0) {
        // The two fixed rows keep the key of the previous recipient. Send_all replaces the
        // recipient for each branch anyway.
        m_recipient = MessageRecipient{false, QStringLiteral("Message für alle Filialen"), m_recipient.key};
    } else if (index == 1) {
        m_recipient = MessageRecipient{true, QStringLiteral("Message für MAIN-System"), m_recipient.key};
    } else {
        m_recipient = recipientOfBranchRow(m_combo1->itemData(index).toString());
    }
    m_licname->setText(recipientCaption(m_recipient));
}

MessageRecipient MessageCenterWindow::defaultRecipient() const {
    // The label and key of the branch the main window's state holds now.
    return MessageRecipient{false, m_state.branchLabel(), m_state.branchKey()};
}

void MessageCenterWindow::showRecipient() {
    if (m_combo1->currentIndex() < 0)
        m_recipient = defaultRecipient();
    m_licname->setText(recipientCaption(m_recipient));
}

QString MessageCenterWindow::sendFailureText(MessageService::SendResult result) const {
    if (result == MessageService::SendResult::NoReply)
        return QStringLiteral("Server nicht erreichbar - die Nachricht ist vielleicht nicht angekommen.");
    return QStringLiteral("Der Server meldet: ") + m_service.lastRefusal();
}

MessageService::SendResult MessageCenterWindow::sendTo(const MessageRecipient& to) {
    const OutgoingMessage message =
        outgoingMessage(m_context.account.id, m_context.clock.now(), to, m_text1->toPlainText());
    // The same text to the same recipient after a send without reply: when the server
    // stored that one, it is not stored a second time.
    const QString recipient = to.headOffice ? QStringLiteral("MAIN") : to.label + u'\n' + to.key;
    const auto earlier = m_unconfirmed.constFind(recipient);
    if (earlier != m_unconfirmed.cend() && earlier->text == message.text &&
        m_service.holdsMessage(earlier->name, storedMessageText(earlier->text))) {
        m_unconfirmed.remove(recipient);
        return MessageService::SendResult::Stored;
    }
    // Only a send without reply is remembered; any other result forgets the entry, so a later
    // identical text is sent normally.
    const MessageService::SendResult result = m_service.Send_Message(message.query);
    if (result == MessageService::SendResult::NoReply)
        m_unconfirmed.insert(recipient, Unconfirmed{message.name, message.text});
    else
        m_unconfirmed.remove(recipient);
    return result;
}

void MessageCenterWindow::sendmess_Click() {
    m_messread->hide();
    if (m_combo1->currentIndex() < 0) {
        // The branch of the main window, as it is now; a change the window has not
        // shown yet is shown first and sent with the next click.
        const MessageRecipient now = defaultRecipient();
        // Label and key are both compared. When the new label is empty, no notice is given and the
        // empty-label check below answers instead.
        if (now.label != m_recipient.label || now.key != m_recipient.key) {
            showRecipient();
            if (!now.label.isEmpty()) {
                Dialogs::information(this, QStringLiteral("Hinweis"),
                                     QStringLiteral("Empfänger ist jetzt \"%1\". Bitte prüfen und erneut "
                                                    "abschicken.")
                                         .arg(recipientCaption(now)));
                return;
            }
        }
    }
    if (m_recipient.label.isEmpty()) {
        Dialogs::information(this, QStringLiteral("Hinweis"),
                             QStringLiteral("Bitte zuerst Filiale wählen oder  - Alle - "));
        return;
    }
    if (m_text1->toPlainText().isEmpty()) {
        Dialogs::information(this, QStringLiteral("Hinweis"),
                             QStringLiteral("Bitte schreiben Sie noch eine Nachricht:"));
        return;
    }
    // Row 0 sends to every branch. MAIN and single branches go through sendTo below.
    if (m_combo1->currentIndex() == 0) {
        Send_all();
        return;
    }
    m_note->clear();
    m_licname->setText(recipientCaption(m_recipient));
    const MessageService::SendResult result = sendTo(m_recipient);
    switch (result) {
    case MessageService::SendResult::Stored:
        // Emptied, so a second click does not send it again.
        m_text1->clear();
        Dialogs::information(this, QStringLiteral("Hinweis"),
                             QStringLiteral("Nachricht erfolgreich versendet."));
        break;
    case MessageService::SendResult::TooLong:
        Dialogs::information(this, QStringLiteral("Hinweis"),
                             QStringLiteral("Die Nachricht ist zu lang für den Server. Bitte kürzen Sie den "
                                            "Text."));
        break;
    case MessageService::SendResult::Refused:
    case MessageService::SendResult::NoReply:
        Dialogs::error(this, QStringLiteral("Fehler"),
                       QStringLiteral("Fehler beim Versenden !!!\n") + sendFailureText(result));
        break;
    }
}

void MessageCenterWindow::Send_all() {
    const int first = 2;
    // Branch rows run from 2 to count - 1: 40 branches give count 42, a range of 40 and 40 sends.
    // With no branches the loop does not run and the text is kept.
    const int last = m_combo1->count() - 1;
    int successes = 0;
    int failures = 0;
    QStringList reasons;
    m_sendProgress->setRange(0, qMax(0, last - first + 1));
    m_sendProgress->setValue(0);
    m_sendProgress->show();
    for (int row = first; row <= last; ++row) {
        m_combo1->setCurrentIndex(row);
        chooseRecipient(row);
        m_sendProgress->setValue(row - first + 1);
        // The sends run without returning to the event loop, so the bar and the branch name are
        // painted by hand.
        m_sendProgress->repaint();
        m_licname->repaint();
        const MessageService::SendResult result = sendTo(m_recipient);
        if (result == MessageService::SendResult::Stored) {
            ++successes;
        } else {
            ++failures;
            reasons << recipientCaption(m_recipient) + QStringLiteral(": ") +
                           (result == MessageService::SendResult::TooLong
                                ? QStringLiteral("Die Nachricht ist zu lang für den Server.")
                                : sendFailureText(result));
        }
    }
    m_sendProgress->hide();
    // The text is cleared only when at least one send succeeded and none failed, so a partial send
    // keeps it for another try.
    if (failures == 0 && successes > 0)
        m_text1->clear();
    QString summary = sendAllSummary(successes, failures);
    if (!reasons.isEmpty())
        summary += QStringLiteral("\n\n") + reasons.join(u'\n');
    Dialogs::information(this, QString(), summary);
}

// ---- Printing, word search, closing ---------------------------------------------------------

void MessageCenterWindow::druck_Click() {
    // Three outcomes are reported: not done, with the printer's error; saved to a file, with its
    // path; or printed, with the printer's name.
    const PrintResult printed = m_printer->print(messagePrintPages(m_text1->toPlainText()));
    if (!printed.done)
        m_printNote->setText(QStringLiteral("Die Nachricht wurde nicht gedruckt. ") + printed.error);
    else if (printed.toFile)
        m_printNote->setText(
            QStringLiteral("Kein Drucker verfügbar - die Nachricht wurde als PDF gespeichert: ") +
            QDir::toNativeSeparators(printed.target));
    else
        m_printNote->setText(
            QStringLiteral("Die Nachricht wurde auf dem Drucker \"%1\" gedruckt.").arg(printed.target));
}

void MessageCenterWindow::Text1_DblClick(const QString& word) {
    const std::optional<QString> identifier = guestIdentifierIn(word);
    // Words without an identifier, and a missing search action, do nothing.
    if (!identifier)
        return;
    if (m_actions.searchAllBranchesFor)
        m_actions.searchAllBranchesFor(*identifier);
}

// The window only hides and keeps its state, and polling resumes while it is hidden.
void MessageCenterWindow::setend_Click() {
    m_timer->setEnabled(true);
    hide();
}

// Escape goes the same way as the close picture.
void MessageCenterWindow::reject() {
    setend_Click();
}

void MessageCenterWindow::closeEvent(QCloseEvent* event) {
    // Ignored, so closing never destroys or resets the window; it only hides.
    event->ignore();
    setend_Click();
}

} // namespace korvalo
