#pragma once

#include <cstddef>

namespace korvalo {

// Limits of the data server contract, shared by the console and the reference server.

// The longest request target (path and query as they travel, escapes included) a
// data server must accept. The console refuses to send a longer one (a record line
// too long for it), so a request is never cut or refused after something was done.
inline constexpr std::size_t kMaxRequestTargetBytes = 8192;

} // namespace korvalo
