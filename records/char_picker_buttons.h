#pragma once

#include "records/char_picker_window.h"
#include "records/codec.h"
#include "state/console_state.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>

#include <array>
#include <functional>

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace korvalo {

// The controls the picker works on (objectNames in brackets).
struct CharPickerControls {
    // The window the picker stays on; the letters' keys go back to it.
    QWidget* window = nullptr;
    std::array<QLineEdit*, kGuestFieldCount> recordFields{}; // datarecord 0 to 15
    QGroupBox* recordGroup = nullptr;                        // the record editor, beside which cUni sits
    QLineEdit* searchField = nullptr;                        // suchfeld
    QGroupBox* searchGroup = nullptr;                        // the search, beside which cUni2 sits
};

struct CharPickerActions {
    // The focus action of the search field: while it shows the prompt, the guest view
    // is reset and the field emptied.
    std::function<void()> clearSearchPrompt;
    // A letter was put into record field n: counts as typed there.
    std::function<void(int field)> typedIntoField;
};

// What the picker is built with; the state's recordFocusField() says where a letter goes.
struct CharPickerInput {
    ConsoleState& state;
    CharPickerControls controls;
    CharPickerActions actions;
};

// Opens the picker from the buttons cUni (for the record field last chosen) and cUni2
// (for the search field) beside the box it types into, and puts the chosen letters
// where they belong: into the record field that last had the focus, or into the
// search field.
class CharPickerButtons : public QObject {
    Q_OBJECT
public:
    explicit CharPickerButtons(CharPickerInput input);

    void cUni_Click();
    void cUni2_Click();
    void ZeichenU_Click(int index);
    // setend, and the start of a search: closes and unloads the picker.
    void setend_Click();

    // The picker while it is loaded.
    CharPickerWindow* uniZ() const { return m_window; }
    QPushButton* cUni() const { return m_cUni; }
    QPushButton* cUni2() const { return m_cUni2; }

private:
    CharPickerWindow* showPicker();
    // The picker's place with its top left corner at topLeft, moved onto the main window.
    QRect pickerArea(const QPoint& topLeft) const;
    // Moves the picker to the first of tries where it leaves box free.
    void placeBeside(QWidget* box, const QList<QPoint>& tries);
    // The box the letters go into: the record field that last had the focus, else the
    // search field.
    QWidget* targetBox() const;
    // Beside that box, never over it.
    void placeAtTarget();

    ConsoleState& m_state;
    const CharPickerControls m_controls;
    const CharPickerActions m_actions;
    QPushButton* m_cUni = nullptr;
    QPushButton* m_cUni2 = nullptr;
    QPointer<CharPickerWindow> m_window;
};

} // namespace korvalo
