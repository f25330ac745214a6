#pragma once

#include "weft/config/image.hpp"

namespace tovra {

// The program's icon, 32 x 32, decoded from icons/32x32.png when the program is built: 4,096
// bytes of RGBA rows from the top. The pixels are constant data and live as long as the
// program.
extern const weft::Image DEFAULT_WINDOW_ICON;

}  // namespace tovra
