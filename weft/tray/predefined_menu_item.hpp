#pragma once

// A menu entry whose look and behaviour the platform decides.

namespace weft {

struct PredefinedMenuItem {
    enum class Kind { Separator };
    Kind kind = Kind::Separator;
};

}  // namespace weft
