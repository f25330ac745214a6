#pragma once

// How the local asset origin turns a requested path into the key an Assets object is asked
// for: stored paths are absolute, so a path without its leading "/" gets one.

#include <string>
#include <string_view>

namespace weft {

[[nodiscard]] inline std::string asset_key(std::string_view path) {
    if (path.starts_with('/')) {
        return std::string(path);
    }
    std::string key;
    key.reserve(path.size() + 1);
    key += '/';
    key += path;
    return key;
}

}  // namespace weft
