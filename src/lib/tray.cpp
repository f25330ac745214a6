/*
 * Maps tray clicks and tray menu choices to showing the main window or exiting.
 */
#include "src/lib/tray.hpp"

#include "src/lib/main_window.hpp"

namespace tovra {

void on_tray_icon_event(const weft::AppHandle& app, const weft::TrayIconEvent& event) {
    // Other event kinds, other buttons and the press itself fall through, so one click acts once,
    // on release.
    if (event.kind == weft::TrayIconEventKind::Click && event.button == weft::MouseButton::Left &&
        event.state == weft::MouseButtonState::Up) {
        show_main_window(app);
    }
}

void on_tray_menu_event(const weft::AppHandle& app, const weft::MenuEvent& event) {
    if (event.id == TRAY_MENU_SHOW_ID) {
        show_main_window(app);
    } else if (event.id == TRAY_MENU_QUIT_ID) {
        app.exit(0);
    }
}

}  // namespace tovra
