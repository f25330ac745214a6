#include "context/config/tovra_package_info.hpp"

#include <string>

#include "weft/core/expect.hpp"

namespace tovra {

weft::PackageInfo build_package_info() {
    // Parsed from a temporary copy, as a version read from anywhere else would be.
    const std::string version_text(PRODUCT_VERSION);
    return weft::PackageInfo{
        .name = std::string(PRODUCT_NAME),
        .version = weft::expect_ok(weft::SemVer::parse(version_text),
                                   "the program's version text does not parse"),
        .authors = "",
        // The dash is U+2013 EN DASH, spelt as its UTF-8 bytes whatever the compiler's charset.
        .description = "Tovra Desktop \xe2\x80\x93 native Windows/macOS/Linux client",
        .build_name = "tovra-desktop",
    };
}

}  // namespace tovra
