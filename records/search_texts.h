#pragma once

#include <QString>

namespace korvalo {

// The prompt the search field shows; it counts as no search text, and the record form
// puts it back after storing a guest.
inline const QString kSearchPrompt = QStringLiteral("Bitte Suchtext eingeben.");

} // namespace korvalo
