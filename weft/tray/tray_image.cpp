#include "weft/tray/tray_image.hpp"

namespace weft {

namespace {

// Far beyond any panel's icon; keeps width × height × 4 well inside every integer type the
// backends hand the size to.
constexpr std::uint32_t kMaxSide = 4096;

}  // namespace

std::optional<TrayImage> TrayImage::from_rgba(std::span<const std::uint8_t> rgba,
                                              std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) {
        return std::nullopt;
    }
    if (rgba.size() != std::size_t{width} * height * 4) {
        return std::nullopt;
    }
    return TrayImage{.rgba = std::vector<std::uint8_t>(rgba.begin(), rgba.end()),
                     .width = width,
                     .height = height};
}

}  // namespace weft
