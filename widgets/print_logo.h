#pragma once

#include <QImage>

namespace korvalo {

// The logo at the top left of every printed page.
QImage printLogo();

} // namespace korvalo
