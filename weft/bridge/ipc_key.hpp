#pragma once

// The per-launch key that tells the top frame's bridge from anything else that can reach the
// webview's message handler. Lives in memory only; never logged.

#include <string>

#include "weft/core/error.hpp"

namespace weft {

// 16 bytes from the system's entropy source, Z85-encoded: 20 characters.
Result<std::string> make_ipc_key();

}  // namespace weft
