// Build-time tool: decodes the program's 32 x 32 PNG icon into 8-bit RGBA rows (from the top)
// and writes them as a C++ source that defines tovra::DEFAULT_WINDOW_ICON, so that the program
// carries the icon already decoded.
//
// Usage: window_icon_generator <icon.png> <output.cpp>

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kWidth = 32;
constexpr std::uint32_t kHeight = 32;

// Frees what libpng's simplified reader holds, whatever path leaves the scope.
class PngImage {
  public:
    PngImage() { image_.version = PNG_IMAGE_VERSION; }
    ~PngImage() { png_image_free(&image_); }
    PngImage(const PngImage&) = delete;
    PngImage& operator=(const PngImage&) = delete;

    png_image* get() { return &image_; }

  private:
    png_image image_{};
};

int fail(const std::string& message) {
    std::fprintf(stderr, "window_icon_generator: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        return fail("usage: window_icon_generator <icon.png> <output.cpp>");
    }
    const std::string input = argv[1];
    const std::string output = argv[2];

    PngImage png;
    if (png_image_begin_read_from_file(png.get(), input.c_str()) == 0) {
        return fail(input + ": " + png.get()->message);
    }
    if (png.get()->width != kWidth || png.get()->height != kHeight) {
        return fail(input + ": the window icon must be 32 x 32 pixels");
    }
    // Non-linear 8-bit RGBA: the file's sRGB values as they are, alpha not premultiplied.
    png.get()->format = PNG_FORMAT_RGBA;
    std::vector<png_byte> pixels(std::size_t{kWidth} * kHeight * 4);
    if (png_image_finish_read(png.get(), nullptr, pixels.data(), 0, nullptr) == 0) {
        return fail(input + ": " + png.get()->message);
    }

    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out << "// Generated at build time from icons/32x32.png; edit the PNG, not this file.\n"
           "#include <array>\n"
           "#include <cstdint>\n\n"
           "#include \"context/config/default_window_icon.hpp\"\n\n"
           "namespace tovra {\n"
           "namespace {\n\n"
           "constexpr std::array<std::uint8_t, "
        << pixels.size() << "> kPixels = {\n";
    char hex[8];
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        std::snprintf(hex, sizeof hex, "0x%02x,", static_cast<unsigned>(pixels[i]));
        out << (i % 16 == 0 ? "    " : " ") << hex << (i % 16 == 15 ? "\n" : "");
    }
    out << "};\n\n"
           "}  // namespace\n\n"
           "constinit const weft::Image DEFAULT_WINDOW_ICON{kPixels, "
        << kWidth << ", " << kHeight
        << "};\n\n"
           "}  // namespace tovra\n";
    out.close();
    if (!out) {
        return fail(output + ": cannot write");
    }
    return 0;
}
