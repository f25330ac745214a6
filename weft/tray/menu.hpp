#pragma once

// A menu: its entries in display order.

#include <variant>
#include <vector>

#include "weft/tray/predefined_menu_item.hpp"
#include "weft/tray/text_menu_item.hpp"

namespace weft {

using MenuEntry = std::variant<TextMenuItem, PredefinedMenuItem>;

struct Menu {
    std::vector<MenuEntry> entries;
};

}  // namespace weft
