#pragma once
// Placeholder until the configuration types land.
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>
#include "weft/config/window_settings.hpp"
#include "weft/semver/semver.hpp"
namespace weft {
using PluginSettings = std::map<std::string, nlohmann::json, std::less<>>;
struct AppConfig {
    std::string productName;
    std::string version;
    std::string identifier;
    std::vector<WindowSettings> windows;
    PluginSettings plugins;
};
struct PackageInfo {
    std::string name;
    SemVer version;
    std::string_view authors;
    std::string_view description;
    std::string_view crate_name;
};
struct Image {
    std::span<const std::uint8_t> rgba;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};
}  // namespace weft
