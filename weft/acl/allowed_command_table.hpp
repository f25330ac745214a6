#pragma once

// The resolved access decision: for each command a page may call, the grants that accept it.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "weft/acl/command_grant.hpp"

namespace weft {

// Keyed by the full command name exactly as the page sends it ("plugin:window|close"), in byte
// order; look-ups are exact. Each value is the key's grants in the order they are tested.
using AllowedCommandTable = std::map<std::string, std::vector<CommandGrant>, std::less<>>;

}  // namespace weft
