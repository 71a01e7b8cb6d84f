#pragma once

#include "records/char_picker.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;

namespace korvalo {

class MainWindow;
class PictureBox;
class RecordEditor;

// The special-character picker uniZ: a borderless tool window with a button
// ZeichenU(index) for each letter, the code of the last chosen letter (TC), the close
// picture setend and a bar at the left edge (Label1).
class CharPickerWindow : public QWidget {
    Q_OBJECT
public:
    explicit CharPickerWindow(QWidget* owner);

    QPushButton* ZeichenU(int index) const { return m_buttons.value(index); }
    QLabel* TC() const { return m_tc; }
    QLabel* Label1() const { return m_label1; }
    PictureBox* setend() const { return m_setend; }

Q_SIGNALS:
    // A letter button was clicked.
    void ZeichenU_Click(int index);

private:
    QMap<int, QPushButton*> m_buttons;
    QLabel* m_tc = nullptr;
    QLabel* m_label1 = nullptr;
    PictureBox* m_setend = nullptr;
};

// Opens the picker from the buttons cUni (beside the record editor) and cUni2 (beside
// the search field) and puts the chosen letters where they belong: into the record
// field that last had the focus, or into the search field.
class CharPickerController : public QObject {
    Q_OBJECT
public:
    CharPickerController(MainWindow& main, RecordEditor& editor);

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
    void placePicker(const QPoint& topLeft);

    MainWindow& m_main;
    RecordEditor& m_editor;
    QPushButton* m_cUni = nullptr;
    QPushButton* m_cUni2 = nullptr;
    QPointer<CharPickerWindow> m_window;
};

} // namespace korvalo
