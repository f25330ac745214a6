#pragma once

// The package kind this executable was shipped in ("deb", "rpm", "appimage", …). A packaging
// step records it by patching a marker string inside the executable; an unpatched build says
// "app".

#include <span>
#include <string_view>

namespace weft::plugins {

// The marker's fixed prefix; the kind follows it, padded with NUL bytes to kBundleTypeSlot.
inline constexpr std::string_view kBundleTypeMarker = "__WEFT_BUNDLE_TYPE_MARKER__=";
inline constexpr std::size_t kBundleTypeSlot = 16;

// The kind named by a marker's bytes (prefix and slot); "app" for anything but a known kind.
[[nodiscard]] std::string_view bundle_type_from_marker(std::span<const char> marker) noexcept;

// The kind recorded in this executable.
[[nodiscard]] std::string_view bundle_type() noexcept;

}  // namespace weft::plugins
