#pragma once

#include <string_view>

#include "weft/config/package_info.hpp"

namespace tovra {

inline constexpr std::string_view PRODUCT_NAME = "Tovra";
inline constexpr std::string_view PRODUCT_VERSION = "1.0.5";

// The program's package information: the owned name, the version parsed from its fixed text
// and references to the constant authors, description and build name.
[[nodiscard]] weft::PackageInfo build_package_info();

}  // namespace tovra
