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
    std::string macosMinimumSystemVersion;
    std::string iosMinimumSystemVersion;
    std::string rpmRelease;
    std::uint32_t androidMinSdkVersion = 0;
    // The disk-image window of a macOS package: its size and where the application and the
    // link to the Applications folder sit in it.
    BundleSize dmgWindowSize;
    BundlePosition dmgAppPosition;
    BundlePosition dmgApplicationFolderPosition;
};

}  // namespace weft
