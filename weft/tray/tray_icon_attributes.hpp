#pragma once

// Everything a tray icon is built with.

#include <optional>
#include <string>

#include "weft/tray/menu.hpp"
#include "weft/tray/tray_image.hpp"

namespace weft {

struct TrayIconAttributes {
    // Names the icon in its events; unique within the application.
    std::string id;
    std::optional<TrayImage> image;
    std::optional<std::string> tooltip;
    // Text shown beside the icon, where the panel can show one.
    std::optional<std::string> title;
    // The picture is a mask the system recolours, rather than shown in its own colours.
    bool icon_is_template = false;
    std::optional<Menu> menu;
    // Whether a left-button press opens the menu (a right-button press always does).
    bool menu_on_left_click = true;
};

}  // namespace weft
