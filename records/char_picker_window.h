#pragma once

#include <QMap>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace korvalo {

class PictureBox;

// The picker's caption, also on the buttons that open it.
inline const QString kCharPickerCaption = QStringLiteral("Sonderzeichen");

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

} // namespace korvalo
