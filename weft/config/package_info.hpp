#pragma once

// What the application says about itself: its name and version, as shown in an About box and
// reported to pages and to the update check.

#include <string>
#include <string_view>

#include "weft/semver/semver.hpp"

namespace weft {

// Owns `name` and `version`; `authors`, `description` and `build_name` refer to constant
// text of the program and are never copied.
struct PackageInfo {
    std::string name;
    SemVer version;
    std::string_view authors;
    std::string_view description;
    std::string_view build_name;
};

}  // namespace weft
