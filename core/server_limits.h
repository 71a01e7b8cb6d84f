#pragma once

#include <cstddef>

namespace korvalo {

// Limits of the data server contract, shared by the console and the reference server.

// The longest request target (path and query as they travel, escapes included) a
// data server must accept; it answers 414 to a longer one. The console refuses to
// send a longer one (a record line too long for it), so a request is never refused
// after something was done. With the method and the protocol the request line stays
// within the 8 KB that common web servers take by default.
inline constexpr std::size_t kMaxRequestTargetBytes = 8000;

} // namespace korvalo
