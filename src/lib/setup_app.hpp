#pragma once

// The setup step: the tray icon and its menu, then the shell's handlers wired into the
// application once its windows exist, then the one update check.

#include <string_view>

#include "weft/app/app.hpp"

namespace tovra {

inline constexpr std::string_view TRAY_MENU_SHOW_TEXT = "Open Tovra";
inline constexpr std::string_view TRAY_MENU_QUIT_TEXT = "Quit Tovra";
// The product name.
inline constexpr std::string_view TRAY_TOOLTIP = "Tovra";

// Any error from the menu or the tray ends the step with that error, before the window
// listener, the deep-link listener and the update check exist.
weft::Result<void> setup_app(weft::App& app);

}  // namespace tovra
