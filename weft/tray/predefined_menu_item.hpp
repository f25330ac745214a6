#pragma once

// A menu entry whose look and behaviour the platform decides.

#include <cstdint>

namespace weft {

struct PredefinedMenuItem {
    enum class Kind : std::uint8_t { Separator };
    Kind kind = Kind::Separator;
};

}  // namespace weft
