#pragma once

// What get_desktop_info tells the page about the build it runs in.

#include <string>
#include <string_view>

#include "weft/semver/semver.hpp"

namespace tovra {

// The build target's names, as the os plugin reports them.
#if defined(__x86_64__)
inline constexpr std::string_view DESKTOP_ARCH = "x86_64";
#elif defined(__aarch64__)
inline constexpr std::string_view DESKTOP_ARCH = "aarch64";
#else
#error "unsupported processor"
#endif
#if defined(__linux__)
inline constexpr std::string_view DESKTOP_PLATFORM = "linux";
#elif defined(__APPLE__)
inline constexpr std::string_view DESKTOP_PLATFORM = "macos";
#elif defined(_WIN32)
inline constexpr std::string_view DESKTOP_PLATFORM = "windows";
#else
#error "unsupported system"
#endif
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
