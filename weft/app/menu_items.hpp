#pragma once

// Menu entries and menus, made through the application's backend. Callable from any thread:
// the backend is asked on the main thread.

#include <optional>
#include <string>
#include <vector>

#include "weft/app/app_handle.hpp"
#include "weft/core/error.hpp"
#include "weft/tray/menu.hpp"

namespace weft {

Result<TextMenuItem> create_text_menu_item(const AppHandle& app, std::string id, std::string text,
                                           bool enabled,
                                           std::optional<std::string> accelerator = std::nullopt);

// The platform's separator.
Result<PredefinedMenuItem> create_separator(const AppHandle& app);

// A menu of `entries`, in that order.
Result<Menu> create_menu(const AppHandle& app, std::vector<MenuEntry> entries);

}  // namespace weft
