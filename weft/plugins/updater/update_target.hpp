#pragma once

// The names an update endpoint knows this build by: the operating system ("linux", "darwin",
// "windows") and the processor ("x86_64", "aarch64"), as the compiler targets them.

#include <string_view>

namespace weft::plugins {

#if defined(__linux__)
inline constexpr std::string_view kUpdateTarget = "linux";
#elif defined(__APPLE__)
inline constexpr std::string_view kUpdateTarget = "darwin";
#elif defined(_WIN32)
inline constexpr std::string_view kUpdateTarget = "windows";
#else
#error "no update target for this operating system"
#endif

#if defined(__x86_64__) || defined(_M_X64)
inline constexpr std::string_view kUpdateArch = "x86_64";
#elif defined(__aarch64__) || defined(_M_ARM64)
inline constexpr std::string_view kUpdateArch = "aarch64";
#else
#error "no update architecture for this processor"
#endif

}  // namespace weft::plugins
