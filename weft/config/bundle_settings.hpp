#pragma once

// What packaging the application for each system takes from the configuration. The
// application itself reads none of it at run time.

#include <cstdint>
#include <string>
#include <vector>

namespace weft {

struct BundleSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    friend bool operator==(const BundleSize&, const BundleSize&) = default;
};

struct BundlePosition {
    std::uint32_t x = 0;
    std::uint32_t y = 0;

    friend bool operator==(const BundlePosition&, const BundlePosition&) = default;
};

// Copyable value type; owns its contents.
struct BundleSettings {
    // Icon files, relative to the application's source tree, in the order packagers look at
    // them.
    std::vector<std::string> icon;
    std::string macos_minimum_system_version;
    std::string ios_minimum_system_version;
    std::string rpm_release;
    std::uint32_t android_min_sdk_version = 0;
    // The disk-image window of a macOS package: its size and where the application and the
    // link to the Applications folder sit in it.
    BundleSize dmg_window_size;
    BundlePosition dmg_app_position;
    BundlePosition dmg_application_folder_position;
};

}  // namespace weft
