#pragma once

#include <functional>

namespace korvalo {

// The busy hook for the data server client: shows the wait cursor from the start of
// a request to its end. Calls nest (each start pushes the cursor, each end takes
// one back), so a request made while another part shows the wait cursor leaves it
// as it was.
std::function<void(bool busy)> waitCursorHook();

} // namespace korvalo
