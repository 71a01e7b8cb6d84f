#pragma once

#include <QString>

#include <functional>

class QUrl;
class QWidget;

namespace korvalo {

// After a printout was written as a PDF file (no printer): a box names the file and
// offers "Öffnen" (the desktop's program for PDF files), "Ordner öffnen" and "OK".
// The box runs through the dialog seam; its buttons are named "oeffnen",
// "ordnerOeffnen" and "ok".
void tellPrintedFile(QWidget* parent, const QString& file);

// How a file or folder is opened: the desktop's default program unless replaced
// (tests); an empty opener puts the default back.
using UrlOpener = std::function<bool(const QUrl& url)>;
void setUrlOpener(UrlOpener opener);

} // namespace korvalo
