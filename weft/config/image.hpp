#pragma once

// A raw image, as windows and tray icons take it.

#include <cstdint>
#include <span>

namespace weft {

// `rgba` holds `height` rows from the top, each `width` pixels of red, green, blue and alpha
// (8 bits each, not premultiplied). The bytes are borrowed, normally from the program's
// constant data: whoever builds an Image keeps them alive as long as the Image is used.
struct Image {
    std::span<const std::uint8_t> rgba;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

}  // namespace weft
