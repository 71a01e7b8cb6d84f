#pragma once

#include <QLabel>
#include <QWidget>

namespace korvalo {

// A picture that acts on a click (the close and minimise pictures of the windows).
class PictureBox : public QLabel {
    Q_OBJECT
public:
    enum class Symbol { Close, Minimise };
    PictureBox(Symbol symbol, QWidget* parent = nullptr);

    // The picture, drawn rather than loaded from a file.
    static QPixmap drawSymbol(Symbol symbol, int size, qreal devicePixelRatio = 1.0);

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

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
