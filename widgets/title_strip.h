#pragma once

#include "widgets/picture_box.h"

#include <QLabel>
#include <QWidget>

namespace korvalo {

// The strip across the top of a borderless console window: the caption at the left,
// the version line, the minimise picture `Down` and the close picture `RX` at the
// right edge.
class TitleStrip : public QWidget {
    Q_OBJECT
public:
    explicit TitleStrip(QWidget* window, bool withMinimise = true);

    QLabel* caption() const { return m_caption; }
    QLabel* versinfo() const { return m_versinfo; }
    PictureBox* down() const { return m_down; }
    PictureBox* rx() const { return m_rx; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_caption;
    QLabel* m_versinfo;
    PictureBox* m_down = nullptr;
    PictureBox* m_rx;
};

// Sizes a console window: the whole available area of its screen (without panels and
// task bars), kept so when that area changes (see fillAvailableArea).
void placeFullScreenWidth(QWidget* window);

} // namespace korvalo
