#pragma once

// What get_desktop_info tells the page about the build it runs in.

#include <string>
#include <string_view>

#include "weft/core/build_target.hpp"
#include "weft/semver/semver.hpp"

namespace tovra {

// The build target's names, as the os plugin reports them.
inline constexpr std::string_view DESKTOP_ARCH = weft::kTargetArch;
inline constexpr std::string_view DESKTOP_PLATFORM = weft::kTargetPlatform;
inline constexpr std::string_view DESKTOP_CHANNEL = "stable";

struct DesktopInfo {
    std::string version;
    std::string_view channel = DESKTOP_CHANNEL;
    std::string_view arch = DESKTOP_ARCH;
    std::string_view platform = DESKTOP_PLATFORM;
};

DesktopInfo make_desktop_info(const weft::SemVer& version);

// The compact JSON object: keys version, channel, arch, platform in that order.
std::string to_json(const DesktopInfo& info);

}  // namespace tovra
