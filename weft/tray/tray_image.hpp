#pragma once

// A tray icon's picture, owned: the tray may outlive whatever the pixels came from.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace weft {

struct TrayImage {
    // `height` rows from the top, `width` pixels each, red, green, blue, alpha (8 bits each).
    std::vector<std::uint8_t> rgba;
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    // A copy of `rgba`, or nothing when the bytes do not make a `width` × `height` picture
    // (or one too large for any tray).
    static std::optional<TrayImage> from_rgba(std::span<const std::uint8_t> rgba,
                                              std::uint32_t width, std::uint32_t height);
};

}  // namespace weft
