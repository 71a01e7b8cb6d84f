/*
 * Shows the program's Markdown handbook in a single help window opened by F1. HandbookBrowser, for
 * each newly loaded document, adds spacing, names every heading as an anchor through
 * handbook::headingAnchor and shrinks wide pictures, then scrolls to the URL's fragment. An
 * application-wide key filter sends unmodified F1 to openHandbook. That function takes the first
 * existing file from the configured or default places and reuses the one HelpWindow kept in a
 * static QPointer, parented to any active modal widget. It opens the window at the section
 * handbook::sectionFor picks from the object names around the pressed widget.
 */
#include "widgets/help_window.h"

#include "core/handbook.h"
#include "widgets/dialogs.h"
#include "widgets/screen_area.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace korvalo {

namespace {

// The widest a picture is shown, also in a wide window: the screenshots are taken
// at desk sizes and stay readable at this width.
constexpr int kMaxPictureWidth = 900;

} // namespace

HandbookBrowser::HandbookBrowser(QWidget* parent) : QTextBrowser(parent) {
    setObjectName(QStringLiteral("handbuch"));
    setOpenExternalLinks(true);
}

void HandbookBrowser::doSetSource(const QUrl& name, QTextDocument::ResourceType type) {
    QTextBrowser::doSetSource(name, type);
    // A document just loaded gets its anchors and fitting pictures, quietly: a change
    // the browser hears of would make it load the file anew at the next link. Then to
    // the section, which the browser could not find before the anchors were there.
    if (!headingsMarked()) {
        const QSignalBlocker quiet(document());
        markHeadings();
        fitPictures();
        viewport()->update();
    }
    if (name.hasFragment())
        scrollToAnchor(name.fragment(QUrl::FullyDecoded));
}

// Only the first heading is checked: the document counts as marked when that heading's first
// fragment carries an anchor name. A heading with no text reads as unmarked, and a document
// without headings reads as marked, so nothing is added to it.
bool HandbookBrowser::headingsMarked() const {
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() > 0)
            return block.begin() != block.end() &&
                   !block.begin().fragment().charFormat().anchorNames().isEmpty();
    }
    return true;
}

// Headings get 14 px above and 6 below, and other paragraphs 6 below; list items keep their own
// spacing. Each heading's text, without the block separator counted in its length, is then made an
// anchor named by handbook::headingAnchor.
void HandbookBrowser::markHeadings() {
    QTextCursor cursor(document());
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        cursor.setPosition(block.position());
        // Some air between paragraphs and above headings, as a page of text has.
        QTextBlockFormat spacing;
        const bool heading = block.blockFormat().headingLevel() > 0;
        if (heading)
            spacing.setTopMargin(14);
        if (heading || !block.textList())
            spacing.setBottomMargin(6);
        cursor.mergeBlockFormat(spacing);
        if (!heading)
            continue;
        cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
        QTextCharFormat anchor;
        anchor.setAnchor(true);
        anchor.setAnchorNames({handbook::headingAnchor(block.text())});
        cursor.mergeCharFormat(anchor);
    }
}

void HandbookBrowser::fitPictures() {
    // The view width less 40, held between 240 and 900: a 700-pixel viewport gives 660, a
    // 1200-pixel one 900, and a 200-pixel one 240. Pictures are fitted once, at the width the
    // viewport has when the document loads.
    const int widest = std::max(240, std::min(kMaxPictureWidth, viewport()->width() - 40));
    QTextCursor cursor(document());
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat())
                continue;
            QTextImageFormat picture = fragment.charFormat().toImageFormat();
            const QImage image =
                document()->resource(QTextDocument::ImageResource, QUrl(picture.name())).value<QImage>();
            // Pictures that did not load, or that fit already, keep their size.
            if (image.isNull() || image.width() <= widest)
                continue;
            picture.setWidth(widest);
            // The height keeps the aspect ratio: an 1800 by 1200 picture shown 660 wide is 440
            // high.
            picture.setHeight(qreal(image.height()) * widest / image.width());
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(picture);
        }
    }
}

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("Hilfe"));
    setWindowTitle(QStringLiteral("Hilfe – KORVALO-Spielerschutz"));
    // Closing deletes the window; the static QPointer then reads null, and the next F1 builds a
    // new window.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* column = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    m_back = new QPushButton(QStringLiteral("Zurück"), this);
    m_back->setObjectName(QStringLiteral("zurueck"));
    m_back->setEnabled(false);
    auto* contents = new QPushButton(QStringLiteral("Inhalt"), this);
    contents->setObjectName(QStringLiteral("inhalt"));
    auto* close = new QPushButton(QStringLiteral("Schließen"), this);
    close->setObjectName(QStringLiteral("schliessen"));
    // Without auto-default these buttons do not take Enter as dialog defaults, so the
    // application's Enter filter clicks whichever one has the focus.
    for (QPushButton* button : {m_back, contents, close})
        button->setAutoDefault(false);
    buttons->addWidget(m_back);
    buttons->addWidget(contents);
    buttons->addStretch(1);
    buttons->addWidget(close);
    column->addLayout(buttons);

    m_browser = new HandbookBrowser(this);
    column->addWidget(m_browser, 1);

    connect(m_back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QPushButton::setEnabled);
    connect(contents, &QPushButton::clicked, this, [this] {
        m_browser->setSource(m_browser->source()
                                 .adjusted(QUrl::RemoveFragment)
                                 .resolved(QUrl(QStringLiteral("#") + handbook::kContentsAnchor)));
    });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
}

void HelpWindow::showSection(const QString& file, const QString& anchor) {
    // The absolute file URL is the base that the handbook's relative picture paths resolve
    // against. The Markdown type makes the browser read the file as Markdown whatever its suffix.
    QUrl url = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath());
    if (!anchor.isEmpty())
        url.setFragment(anchor);
    m_browser->setSource(url, QTextDocument::MarkdownResource);
}

QString findHandbook(const QStringList& places) {
    for (const QString& place : places) {
        if (QFileInfo(place).isFile())
            return place;
    }
    return QString();
}

namespace {

QStringList& customPlaces() {
    static QStringList places;
    return places;
}

QPointer<HelpWindow>& helpWindow() {
    static QPointer<HelpWindow> window;
    return window;
}

// The names from the widget outward: its parents, its window and the windows that
// window belongs to (a dialog of the log window counts as the log window).
QStringList namesOutward(const QWidget* widget) {
    QStringList names;
    for (; widget; widget = widget->parentWidget())
        names << widget->objectName();
    return names;
}

void openHandbook(QWidget* pressedIn) {
    // A list set by setHandbookPlaces replaces the program's places; an empty one brings back the
    // program's places.
    const QStringList places = customPlaces().isEmpty()
                                   ? handbook::handbookPlaces(QCoreApplication::applicationDirPath())
                                   : customPlaces();
    const QString file = findHandbook(places);
    QWidget* window = pressedIn->window();
    if (file.isEmpty()) {
        QStringList shown;
        for (const QString& place : places)
            shown << QDir::toNativeSeparators(place);
        Dialogs::error(window, QStringLiteral("Fehler"),
                       QStringLiteral("Das Handbuch wurde nicht gefunden. Gesucht wurde hier:\n") +
                           shown.join(u'\n'));
        return;
    }
    // A modal window blocks every other; the help window is then one of its own.
    QWidget* owner = QApplication::activeModalWidget();
    QPointer<HelpWindow>& help = helpWindow();
    // setParent hides a shown widget, and show below makes it visible again under the new owner.
    // With no modal widget active, owner is null and the window stands on its own.
    if (help && help->parentWidget() != owner) {
        help->setParent(owner, Qt::Window);
    }
    if (!help) {
        help = new HelpWindow(owner);
        const QRect area = availableArea(window);
        // The width is at most 1100 or four fifths of the area, and the height is 17/20 of it,
        // centred on the area of the window F1 was pressed in: 1920 by 1080 gives 1100 by 918.
        // Only a new window is placed; an existing one keeps its size and position.
        help->resize(std::min(1100, area.width() * 4 / 5), area.height() * 17 / 20);
        help->move(area.center() - help->rect().center());
    }
    // The section comes from handbook::sectionFor, given the object names of the pressed widget
    // and all its parents.
    help->showSection(file, handbook::sectionFor(namesOutward(pressedIn)));
    help->show();
    help->raise();
    help->activateWindow();
}

class HandbookKey final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier || !widget)
            return false;
        // F1 is always consumed, also while held down, but only the first press opens the
        // handbook.
        if (!key->isAutoRepeat())
            openHandbook(widget);
        return true;
    }
};

} // namespace

void handbookOnF1() {
    static QObject* filter = nullptr;
    if (filter || !qApp)
        return;
    filter = new HandbookKey(qApp);
    qApp->installEventFilter(filter);
    // At quit the help window is deleted, because with no modal owner it has no parent that would
    // delete it.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, filter, [] { delete helpWindow().data(); });
}

HelpWindow* openHelpWindow() {
    return helpWindow().data();
}

void setHandbookPlaces(const QStringList& places) {
    customPlaces() = places;
}

} // namespace korvalo
