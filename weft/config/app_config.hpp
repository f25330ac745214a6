#pragma once

// The whole configuration an application is built from, and the package information and
// images that come with it.

#include <string>
#include <vector>

#include "weft/config/build_settings.hpp"
#include "weft/config/bundle_settings.hpp"
#include "weft/config/image.hpp"
#include "weft/config/package_info.hpp"
#include "weft/config/plugin_settings.hpp"
#include "weft/config/window_settings.hpp"

namespace weft {

// Copyable value type; owns its contents.
struct AppConfig {
    std::string productName;
    // The version as text; PackageInfo carries it parsed.
    std::string version;
    // A reverse-domain identifier, unique to the application; the single-instance guard names
    // its socket after it.
    std::string identifier;
    // The application's windows; those whose `create` is true are created at start-up.
    std::vector<WindowSettings> windows;
    BuildSettings build;
    BundleSettings bundle;
    PluginSettings plugins;
};

}  // namespace weft
