#include "weft/plugins/updater/bundle_type.hpp"

#include <array>
#include <cstring>
#include <span>
#include <string_view>

namespace weft::plugins {

namespace {

constexpr std::array<std::string_view, 6> kKinds = {"appimage", "deb", "rpm", "app", "msi", "nsis"};

constexpr std::size_t kMarkerSize = kBundleTypeMarker.size() + kBundleTypeSlot;

// Kept as plain bytes in the executable so that a packaging step can find and patch it; never
// folded away, because it is only ever read through a volatile pointer.
// NOLINTNEXTLINE(modernize-avoid-c-arrays): the bytes must sit in the binary as one string.
[[gnu::used]] constinit const char kMarker[kMarkerSize + 1] =
    "__WEFT_BUNDLE_TYPE_MARKER__=app\0\0\0\0\0\0\0\0\0\0\0\0\0";

}  // namespace

std::string_view bundle_type_from_marker(std::span<const char> marker) noexcept {
    if (marker.size() < kMarkerSize ||
        std::string_view(marker.data(), kBundleTypeMarker.size()) != kBundleTypeMarker) {
        return "app";
    }
    const char* slot = marker.data() + kBundleTypeMarker.size();
    std::size_t length = 0;
    while (length < kBundleTypeSlot && slot[length] != '\0') {
        ++length;
    }
    const std::string_view kind(slot, length);
    for (const std::string_view known : kKinds) {
        if (kind == known) {
            return known;
        }
    }
    return "app";
}

std::string_view bundle_type() noexcept {
    std::array<char, kMarkerSize> copy{};
    const volatile char* source = kMarker;
    for (std::size_t i = 0; i < kMarkerSize; ++i) {
        copy[i] = source[i];
    }
    return bundle_type_from_marker(copy);
}

}  // namespace weft::plugins
