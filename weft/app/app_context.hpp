#pragma once

// The one record an application is built from: every compiled-in value of the program.
// Built once, on a thread of its own, then moved into the application builder, which keeps it
// for the life of the process.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "weft/acl/access_authority.hpp"
#include "weft/assets/assets.hpp"
#include "weft/config/app_config.hpp"
#include "weft/config/image.hpp"
#include "weft/config/package_info.hpp"

namespace weft {

struct AppContext {
    AppConfig configuration;
    PackageInfo package;
    // An encoded application icon; none in this program.
    std::optional<std::vector<std::uint8_t>> application_icon;
    // Raw RGBA pixels referring to constant data.
    std::optional<Image> window_icon;
    std::optional<Image> tray_icon_image;
    AccessAuthority authority;
    std::unique_ptr<Assets> assets;
    std::optional<std::vector<std::string>> plugin_scripts;
};

}  // namespace weft
