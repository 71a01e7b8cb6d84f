#pragma once

// What the help window shows: the handbook of the source tree, and where a heading
// with an anchor stands in the browser's view.

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QScrollBar>
#include <QString>
#include <QTextBlock>
#include <QTextBrowser>

#include <optional>

namespace korvalo::test {

inline QString sourceHandbook() {
    return QStringLiteral(KORVALO_SOURCE_DIR "/docs/HANDBUCH.md");
}

inline QString sourceHandbookText() {
    QFile file(sourceHandbook());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The top of the text carrying anchor, in pixels from the top of the browser's view
// (negative: scrolled past; beyond the view's height: not reached); nothing when no
// text carries it.
inline std::optional<int> anchorTopInView(const QTextBrowser& browser, const QString& anchor) {
    const QTextDocument* document = browser.document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (!it.fragment().charFormat().anchorNames().contains(anchor))
                continue;
            const QRectF rect = document->documentLayout()->blockBoundingRect(block);
            return int(rect.top()) - browser.verticalScrollBar()->value();
        }
    }
    return std::nullopt;
}

// The view starts at the anchor's heading; a heading near the start or the end of
// the text is in the view scrolled to the start or the end.
inline bool viewAtAnchor(const QTextBrowser& browser, const QString& anchor) {
    const std::optional<int> top = anchorTopInView(browser, anchor);
    if (!top)
        return false;
    const QScrollBar* bar = browser.verticalScrollBar();
    if (bar->value() == bar->minimum() || bar->value() == bar->maximum())
        return *top >= 0 && *top < browser.viewport()->height();
    return *top >= -2 && *top <= 24;
}

} // namespace korvalo::test
