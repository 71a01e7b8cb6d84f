/*
 * Adds the picker buttons cUni and cUni2 to the record and search groups and opens one picker
 * window on demand. It places the window beside the box that letters go into and writes each
 * chosen letter there. ConsoleState's recordFocusField is the shared value that decides the box:
 * cUni uses it as it stands, while cUni2 first sets it to the search field. The window is kept in
 * a QPointer, so after setend closes and deletes it, the next click builds a new one.
 */
#include "records/char_picker_buttons.h"

#include "records/char_picker.h"
#include "widgets/close_keys.h"
#include "widgets/picture_box.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>

namespace korvalo {

namespace {

// Adds a button beside the controls of a group, whatever layout it has.
void addToGroup(QGroupBox* group, QPushButton* button, int row, int column) {
    // In a grid the button goes to the given row and column, aligned right. In a box layout it is
    // appended and row and column are ignored. With any other layout, or none, it is only parented
    // to the group.
    if (auto* grid = qobject_cast<QGridLayout*>(group->layout()))
        grid->addWidget(button, row, column, Qt::AlignRight);
    else if (auto* box = qobject_cast<QBoxLayout*>(group->layout()))
        box->addWidget(button);
}

} // namespace

// recordGroup and searchGroup must be set, because both are searched at once.
CharPickerButtons::CharPickerButtons(CharPickerInput input)
    : m_state(input.state), m_controls(std::move(input.controls)), m_actions(std::move(input.actions)) {
    setObjectName(QStringLiteral("charPicker"));

    // A button already named cUni anywhere inside the group is reused, so no second one is
    // created.
    m_cUni = m_controls.recordGroup->findChild<QPushButton*>(QStringLiteral("cUni"));
    if (!m_cUni) {
        m_cUni = new QPushButton(kCharPickerCaption, m_controls.recordGroup);
        m_cUni->setObjectName(QStringLiteral("cUni"));
        addToGroup(m_controls.recordGroup, m_cUni, 12, 3);
    }
    m_cUni2 = m_controls.searchGroup->findChild<QPushButton*>(QStringLiteral("cUni2"));
    if (!m_cUni2) {
        m_cUni2 = new QPushButton(kCharPickerCaption, m_controls.searchGroup);
        m_cUni2->setObjectName(QStringLiteral("cUni2"));
        addToGroup(m_controls.searchGroup, m_cUni2, 0, 3);
    }
    m_cUni->setToolTip(QStringLiteral("Sonderzeichen für das zuletzt gewählte Feld"));
    m_cUni2->setToolTip(QStringLiteral("Sonderzeichen für die Suche"));

    connect(m_cUni, &QPushButton::clicked, this, &CharPickerButtons::cUni_Click);
    connect(m_cUni2, &QPushButton::clicked, this, &CharPickerButtons::cUni2_Click);
}

CharPickerWindow* CharPickerButtons::showPicker() {
    if (!m_window) {
        m_window = new CharPickerWindow(m_controls.window);
        connect(m_window, &CharPickerWindow::ZeichenU_Click, this, &CharPickerButtons::ZeichenU_Click);
        // These connections and the shortcuts are made once per window, since this block runs only
        // while no picker is loaded.
        connect(m_window->setend(), &PictureBox::clicked, this, &CharPickerButtons::setend_Click);
        // Esc closes it from the main window, where the focus stays, and from itself.
        QShortcut* fromMain = closeOnEscape(m_window->setend(), m_controls.window);
        // The main window's shortcut is deleted once the picker is destroyed, so it does not
        // outlive the picker it closes.
        connect(m_window, &QObject::destroyed, fromMain, &QObject::deleteLater);
        closeOnEscape(m_window->setend(), m_window);
        // The size is settled here because placeAtTarget computes its positions from it.
        m_window->adjustSize();
    }
    m_window->show();
    m_window->raise();
    return m_window;
}

// The main window's frame is cut down to its screen's free area. The right and bottom edges are
// clamped first, then the left and top, so a picker larger than the bounds keeps its top left
// inside. For example, with bounds 0 to 799 across, a 300-wide picker at x 600 ends at 899 and is
// moved to x 500.
QRect CharPickerButtons::pickerArea(const QPoint& topLeft) const {
    // Kept on the main window, and on its screen.
    QRect bounds = m_controls.window->frameGeometry();
    if (const QScreen* screen = m_controls.window->screen())
        bounds = bounds.intersected(screen->availableGeometry());
    QRect area(topLeft, m_window->size());
    area.moveRight(qMin(area.right(), bounds.right()));
    area.moveBottom(qMin(area.bottom(), bounds.bottom()));
    area.moveLeft(qMax(area.left(), bounds.left()));
    area.moveTop(qMax(area.top(), bounds.top()));
    return area;
}

void CharPickerButtons::placeBeside(QWidget* box, const QList<QPoint>& tries) {
    // The first place that leaves the box free; on a desk too small for any, the one
    // that covers least of it.
    const QRect target(box->mapToGlobal(QPoint(0, 0)), box->size());
    QRect best;
    qint64 bestCovered = -1;
    for (const QPoint& topLeft : tries) {
        const QRect area = pickerArea(topLeft);
        const QRect covered = area.intersected(target);
        // The covered area is taken in pixels as qint64, so that width times height cannot
        // overflow int.
        const qint64 size = covered.isEmpty() ? 0 : qint64(covered.width()) * covered.height();
        // The strict < keeps the earlier of two equally good tries.
        if (bestCovered < 0 || size < bestCovered) {
            best = area;
            bestCovered = size;
        }
        if (size == 0)
            break;
    }
    m_window->move(best.topLeft());
}

QWidget* CharPickerButtons::targetBox() const {
    // For both SearchField and None the search field is returned.
    const picker::Target target = picker::targetOf(m_state.recordFocusField());
    if (target.kind == picker::Target::Kind::RecordField)
        return m_controls.recordFields[size_t(target.field)];
    return m_controls.searchField;
}

void CharPickerButtons::placeAtTarget() {
    constexpr int kGap = 6;
    QWidget* box = targetBox();
    const QRect at(box->mapToGlobal(QPoint(0, 0)), box->size());
    const QSize size = m_window->size();
    // QRect's bottom and right are inclusive, hence the +1 before the gap.
    const QPoint below(at.left(), at.bottom() + 1 + kGap);
    const QPoint above(at.left(), at.top() - kGap - size.height());
    const QPoint left(at.left() - kGap - size.width(), at.top());
    const QPoint right(at.right() + 1 + kGap, at.top());
    // On a small desk a corner of the window may be the only free place.
    const QRect window = m_controls.window->frameGeometry();
    // These tries put the picker inside the main window's bottom right, top right, bottom left and
    // top left corners, in that order.
    const QList<QPoint> corners{window.bottomRight() - QPoint(size.width(), size.height()),
                                window.topRight() - QPoint(size.width(), 0),
                                window.bottomLeft() - QPoint(0, size.height()), window.topLeft()};
    if (box == m_controls.searchField) {
        // Over the result area under the search field.
        placeBeside(box, QList<QPoint>{below, right, left, above} + corners);
        return;
    }
    // Beside the editor, level with the field, so no other field is covered either.
    const int editorLeft = m_controls.recordGroup->mapToGlobal(QPoint(0, 0)).x();
    placeBeside(box,
                QList<QPoint>{QPoint(editorLeft - kGap - size.width(), at.top()), left, right, below, above} +
                    corners);
}

void CharPickerButtons::cUni_Click() {
    showPicker();
    placeAtTarget();
}

void CharPickerButtons::cUni2_Click() {
    // The prompt is cleared before the target is switched to the search field and the picker is
    // shown.
    m_actions.clearSearchPrompt();
    m_state.setRecordFocusField(picker::kSearchFieldTarget);
    showPicker();
    placeAtTarget();
    // Label1 is shown only when the picker is opened for the search.
    m_window->Label1()->show();
}

void CharPickerButtons::ZeichenU_Click(int index) {
    const std::optional<char16_t> letter = picker::letterAt(index);
    // An index without a button changes nothing, not even TC.
    if (!letter)
        return;
    if (m_window)
        m_window->TC()->setText(picker::codeText(index));

    const picker::Target target = picker::targetOf(m_state.recordFocusField());
    switch (target.kind) {
    case picker::Target::Kind::SearchField:
        m_controls.searchField->setText(picker::appendLetter(m_controls.searchField->text(), *letter));
        break;
    case picker::Target::Kind::RecordField: {
        QLineEdit* field = m_controls.recordFields[size_t(target.field)];
        field->setText(picker::appendLetter(field->text(), *letter));
        // The keys go back to the main window, and the cursor goes to the end of the field after
        // the new letter.
        m_controls.window->activateWindow();
        field->setFocus(Qt::OtherFocusReason);
        field->end(false);
        // A letter from here counts as typed.
        m_actions.typedIntoField(target.field);
        break;
    }
    case picker::Target::Kind::None:
        break;
    }
}

void CharPickerButtons::setend_Click() {
    if (!m_window)
        return;
    // The member is cleared before close, and wasActive is read before it, because close deletes
    // the window.
    CharPickerWindow* window = m_window;
    m_window = nullptr;
    const bool wasActive = window->isActiveWindow();
    window->close(); // deletes it
    // The keys go back to the main window.
    if (wasActive)
        m_controls.window->activateWindow();
}

} // namespace korvalo
