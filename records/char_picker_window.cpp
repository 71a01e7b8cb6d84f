/*
 * Builds the borderless special-character picker: a coloured side bar that starts hidden, a header
 * strip that drags the window and shows the last code and a close picture, and a grid with one
 * button per letter from picker::ZeichenU(). Each button click is passed on as ZeichenU_Click with
 * that letter's index. The accessors return the child widgets created here. The object name uniZ,
 * set first, is what the final style sheet's border selector matches.
 */
#include "records/char_picker_window.h"

#include "records/char_picker.h"
#include "widgets/picture_box.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvalo {

namespace {

// Buttons fill rows of twelve, and each is a fixed 34-pixel square.
constexpr int kColumns = 12;
constexpr int kButtonSize = 34;

// The header of the borderless window moves it.
class DragStrip final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Stores the cursor's offset from the window's top-left corner: pressing at global (500, 300)
    // on a window at (400, 250) keeps (100, 50).
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton)
            m_grab = event->globalPosition().toPoint() - window()->frameGeometry().topLeft();
    }
    // Moves the whole window so that the stored offset still holds: dragging to (520, 310) puts
    // the top-left corner at (420, 260).
    void mouseMoveEvent(QMouseEvent* event) override {
        if (event->buttons() & Qt::LeftButton)
            window()->move(event->globalPosition().toPoint() - m_grab);
    }

private:
    QPoint m_grab;
};

} // namespace

// A Qt::Tool window with no frame has no system title bar, so the drag strip is the only way to
// move it.
CharPickerWindow::CharPickerWindow(QWidget* owner) : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("uniZ"));
    setWindowTitle(picker::kCaption);
    // Closing the window deletes it together with all its child widgets, including the ones the
    // accessors return.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_label1 = new QLabel(this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setFixedWidth(8);
    m_label1->setAutoFillBackground(true);
    m_label1->setStyleSheet(QStringLiteral("background: #e8a317;"));
    m_label1->hide();
    outer->addWidget(m_label1);

    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("pickerBody"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(6);
    outer->addWidget(body, 1);

    auto* strip = new DragStrip(body);
    strip->setObjectName(QStringLiteral("pickerStrip"));
    strip->setAutoFillBackground(true);
    strip->setStyleSheet(QStringLiteral("#pickerStrip { background: #1f3a5f; } QLabel { color: white; }"));
    auto* header = new QHBoxLayout(strip);
    header->setContentsMargins(10, 4, 6, 4);
    auto* caption = new QLabel(kCharPickerCaption, strip);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    header->addWidget(caption);
    header->addStretch(1);
    m_tc = new QLabel(picker::kInitialCode, strip);
    m_tc->setObjectName(QStringLiteral("TC"));
    m_tc->setToolTip(QStringLiteral("Unicode des zuletzt gewählten Zeichens"));
    m_tc->setMinimumWidth(60);
    m_tc->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    header->addWidget(m_tc);
    header->addSpacing(10);
    m_setend = new PictureBox(PictureBox::Symbol::Close, strip);
    m_setend->setObjectName(QStringLiteral("setend"));
    m_setend->setToolTip(QStringLiteral("Schließen"));
    header->addWidget(m_setend);
    column->addWidget(strip);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(8, 0, 8, 0);
    grid->setSpacing(3);
    QFont letterFont = font();
    letterFont.setPointSizeF(letterFont.pointSizeF() * 1.35);
    int slot = 0;
    // slot counts the buttons already placed and does not depend on letter.index, so grid places
    // follow the list order: the fourteenth letter (slot 13) lands in row 1, column 1.
    for (const picker::PickerLetter& letter : picker::ZeichenU()) {
        auto* button = new QPushButton(QString(QChar(letter.letter)), body);
        button->setObjectName(QStringLiteral("ZeichenU_%1").arg(letter.index));
        button->setFixedSize(kButtonSize, kButtonSize);
        button->setFont(letterFont);
        button->setFocusPolicy(Qt::NoFocus);
        const int index = letter.index;
        // index is copied into the lambda, so each button emits its own letter's index.
        connect(button, &QPushButton::clicked, this, [this, index] { Q_EMIT ZeichenU_Click(index); });
        grid->addWidget(button, slot / kColumns, slot % kColumns);
        // The map is keyed by index, so a repeated index leaves only the later button reachable
        // through ZeichenU().
        m_buttons.insert(index, button);
        ++slot;
    }
    column->addLayout(grid);
    // This rule reaches the widget only through its object name uniZ, which was set at the top.
    setStyleSheet(QStringLiteral("#uniZ { border: 1px solid #1f3a5f; }"));
}

} // namespace korvalo
