#include "context/config/default_window_icon.hpp"

#include <gtest/gtest.h>
#include <png.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// The reference decode: libpng's simplified reader straight from the committed file.
std::vector<std::uint8_t> decode_png(const char* path, std::uint32_t& width,
                                     std::uint32_t& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path) == 0) {
        ADD_FAILURE() << path << ": " << image.message;
        png_image_free(&image);
        return {};
    }
    image.format = PNG_FORMAT_RGBA;
    width = image.width;
    height = image.height;
    std::vector<std::uint8_t> pixels(std::size_t{image.width} * image.height * 4);
    if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) {
        ADD_FAILURE() << path << ": " << image.message;
        png_image_free(&image);
        return {};
    }
    return pixels;
}

TEST(DefaultWindowIcon, IsTheDecodedThirtyTwoPixelPng) {
    const weft::Image& icon = tovra::DEFAULT_WINDOW_ICON;
    EXPECT_EQ(icon.width, 32U);
    EXPECT_EQ(icon.height, 32U);
    ASSERT_EQ(icon.rgba.size(), 4096U);

    std::uint32_t width = 0;
    std::uint32_t height = 0;
    const std::vector<std::uint8_t> expected =
        decode_png(TOVRA_SOURCE_DIR "/icons/32x32.png", width, height);
    EXPECT_EQ(width, 32U);
    EXPECT_EQ(height, 32U);
    EXPECT_EQ(std::vector<std::uint8_t>(icon.rgba.begin(), icon.rgba.end()), expected);

    // Rows run from the top: the bar of the "T" is white near the top and the same column
    // near the bottom is the backdrop; the rounded corners are clear.
    const auto pixel = [&](std::size_t row, std::size_t column) {
        const std::size_t at = (row * 32 + column) * 4;
        return std::vector<std::uint8_t>(icon.rgba.begin() + static_cast<std::ptrdiff_t>(at),
                                         icon.rgba.begin() + static_cast<std::ptrdiff_t>(at + 4));
    };
    EXPECT_GT(pixel(10, 10)[0], 230);
    EXPECT_EQ(pixel(10, 10)[3], 255);
    EXPECT_LT(pixel(21, 10)[0], 100);
    EXPECT_EQ(pixel(21, 10)[3], 255);
    EXPECT_EQ(pixel(0, 0)[3], 0);
    EXPECT_EQ(pixel(31, 31)[3], 0);
}

}  // namespace
