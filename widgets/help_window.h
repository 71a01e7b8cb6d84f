#pragma once

#include <QStringList>
#include <QTextBrowser>
#include <QWidget>

class QPushButton;

namespace korvalo {

// The handbook as the help window shows it: Markdown with its pictures (paths
// relative to the handbook's file), every heading an anchor (handbook::headingAnchor),
// pictures wider than the view shown smaller.
class HandbookBrowser : public QTextBrowser {
public:
    explicit HandbookBrowser(QWidget* parent = nullptr);

protected:
    void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override;

private:
    bool headingsMarked() const;
    void markHeadings();
    void fitPictures();
};

// The help window "Hilfe": the handbook at a section. One window; F1 brings it to
// the front at the section of the window F1 was pressed in. Esc and "Schließen"
// close it.
class HelpWindow : public QWidget {
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // Opens file (a Markdown handbook) at anchor (empty: at the top).
    void showSection(const QString& file, const QString& anchor);
    HandbookBrowser* browser() const { return m_browser; }

private:
    HandbookBrowser* m_browser;
    QPushButton* m_back;
};

// The first of places that is a file; empty when none is.
QString findHandbook(const QStringList& places);

// F1 in every window of the program opens the handbook in the help window at the
// section of that window (or of the panel the focus is in). Without a handbook a
// "Fehler" box names the places looked at. Installing twice installs once.
void handbookOnF1();

// The help window F1 opened, while it is open (else nullptr).
HelpWindow* openHelpWindow();

// Where F1 looks for the handbook; an empty list puts back the program's places
// (handbook::handbookPlaces of the program's folder).
void setHandbookPlaces(const QStringList& places);

} // namespace korvalo
