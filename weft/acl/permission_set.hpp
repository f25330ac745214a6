#pragma once

// A named list of permissions, such as a group's "default" set.

#include <string>
#include <vector>

namespace weft {

// Plain value type; owns its texts.
struct PermissionSet {
    std::string identifier;
    // Always present; may be empty.
    std::string description;
    // Identifiers of permissions (or of other sets), in the set's own order.
    std::vector<std::string> members;

    friend bool operator==(const PermissionSet&, const PermissionSet&) = default;
};

}  // namespace weft
