#pragma once

// The names of the target this copy of the platform was compiled for, as the os plugin and
// the updater report them. Chosen by the compiler's predefined macros, so a cross build
// names its target, not the machine that built it.

#include <string_view>

namespace weft {

#if defined(__x86_64__)
inline constexpr std::string_view kTargetArch = "x86_64";
#elif defined(__aarch64__)
inline constexpr std::string_view kTargetArch = "aarch64";
#else
#error "unsupported processor: weft names x86_64 and aarch64 targets only"
#endif

// The platform name pages see, and the name update servers file releases under (the
// updater's {{target}}), which differ for Apple systems.
#if defined(__linux__)
inline constexpr std::string_view kTargetPlatform = "linux";
inline constexpr std::string_view kUpdateTarget = "linux";
#elif defined(__APPLE__)
inline constexpr std::string_view kTargetPlatform = "macos";
inline constexpr std::string_view kUpdateTarget = "darwin";
#elif defined(_WIN32)
inline constexpr std::string_view kTargetPlatform = "windows";
inline constexpr std::string_view kUpdateTarget = "windows";
#else
#error "unsupported system: weft names linux, macos and windows targets only"
#endif

}  // namespace weft
