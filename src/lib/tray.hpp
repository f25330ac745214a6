#pragma once

// The tray icon's and the tray menu's handlers: the user's way back to a hidden main window
// and out of the program.

#include <string_view>

#include "weft/app/app_handle.hpp"
#include "weft/tray/menu_event.hpp"
#include "weft/tray/tray_icon_event.hpp"

namespace tovra {

inline constexpr std::string_view TRAY_MENU_SHOW_ID = "show";
inline constexpr std::string_view TRAY_MENU_QUIT_ID = "quit";

// A left click, acted on at the release of the button, shows the main window; every other
// pointer action is left alone (a right-button press opens the menu, which the platform does).
// Main thread.
void on_tray_icon_event(const weft::AppHandle& app, const weft::TrayIconEvent& event);

// Hears every menu item of the application: `show` shows the main window, `quit` ends the
// program with status 0, any other id does nothing. Main thread.
void on_tray_menu_event(const weft::AppHandle& app, const weft::MenuEvent& event);

}  // namespace tovra
