/*
 * Tells the operator where a PDF printout was saved, in a modal box run through Dialogs::runModal.
 * If asked, it then opens the file or its folder. Opening goes through a replaceable function
 * rather than straight to the desktop.
 */
#include "widgets/print_file_box.h"

#include "widgets/dialogs.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

namespace korvalo {

namespace {

// An empty std::function means the desktop's default handler through QDesktopServices.
UrlOpener& opener() {
    static UrlOpener open;
    return open;
}

bool openUrl(const QUrl& url) {
    if (opener())
        return opener()(url);
    return QDesktopServices::openUrl(url);
}

} // namespace

void setUrlOpener(UrlOpener open) {
    opener() = std::move(open);
}

void tellPrintedFile(QWidget* parent, const QString& file) {
    QMessageBox box(parent);
    box.setWindowTitle(QStringLiteral("Hinweis"));
    box.setIcon(QMessageBox::Information);
    box.setText(QStringLiteral("Es ist kein Drucker eingerichtet. Der Ausdruck wurde als PDF-Datei "
                               "gespeichert:\n") +
                QDir::toNativeSeparators(file));
    QPushButton* open = box.addButton(QStringLiteral("Öffnen"), QMessageBox::ActionRole);
    open->setObjectName(QStringLiteral("oeffnen"));
    QPushButton* folder = box.addButton(QStringLiteral("Ordner öffnen"), QMessageBox::ActionRole);
    folder->setObjectName(QStringLiteral("ordnerOeffnen"));
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ok"));
    box.setDefaultButton(ok);
    // Esc counts as OK, so closing the box opens nothing.
    box.setEscapeButton(ok);
    Dialogs::runModal(box);

    QString target;
    // Only the two action buttons set a target; "Ordner öffnen" opens the folder that holds the
    // file.
    if (box.clickedButton() == open)
        target = file;
    else if (box.clickedButton() == folder)
        target = QFileInfo(file).absolutePath();
    if (target.isEmpty())
        return;
    // A false result from the opener, as when no program handles the file, shows an error naming
    // the target.
    if (!openUrl(QUrl::fromLocalFile(target)))
        Dialogs::error(parent, QStringLiteral("Fehler"),
                       QStringLiteral("Es gibt kein Programm, das dies öffnen kann:\n") +
                           QDir::toNativeSeparators(target));
}

} // namespace korvalo
