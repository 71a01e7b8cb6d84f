#pragma once

#include <QLabel>
#include <QPixmap>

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

} // namespace korvalo
