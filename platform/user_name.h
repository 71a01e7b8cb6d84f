#pragma once

#include <QString>

namespace korvalo::platform {

// The name of the logged-on user (Windows user name, the login name elsewhere), at
// most 254 characters; empty when it cannot be read.
QString getUserName();

} // namespace korvalo::platform
