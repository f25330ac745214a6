#pragma once

// A menu entry that shows a text and reports its id when chosen.

#include <optional>
#include <string>

namespace weft {

struct TextMenuItem {
    // What a menu event carries when this item is chosen; compared exactly.
    std::string id;
    std::string text;
    bool enabled = true;
    // Key combination in the "Modifier+Key" form ("Ctrl+Q"); none when empty.
    std::optional<std::string> accelerator;
};

}  // namespace weft
