#pragma once

// The choice of a menu item.

#include <string>

namespace weft {

struct MenuEvent {
    // The chosen item's id, as it was given to the item.
    std::string id;
};

}  // namespace weft
