#pragma once

#include "tools/demo_data.h"

#include <QByteArray>

namespace korvalo::demo {

// A guest picture as JPEG: a simple drawn portrait with the guest's initials, or with
// idCard the narrower picture of the identity document. Needs a QGuiApplication.
QByteArray drawGuestPicture(const PictureJob& job, bool idCard);

} // namespace korvalo::demo
