#include "src/lib/setup_app.hpp"

#include <string>
#include <utility>

#include "src/lib/deep_links.hpp"
#include "src/lib/main_window.hpp"
#include "src/lib/tray.hpp"
#include "src/lib/update_check.hpp"
#include "weft/app/menu_items.hpp"
#include "weft/app/tray_icon_builder.hpp"
#include "weft/plugins/deep_link/deep_link_plugin.hpp"

namespace tovra {

weft::Result<void> setup_app(weft::App& app) {
    const weft::AppHandle handle = app.handle();

    auto show = weft::create_text_menu_item(handle, std::string(TRAY_MENU_SHOW_ID),
                                            std::string(TRAY_MENU_SHOW_TEXT), true);
    if (!show) {
        return std::unexpected(show.error());
    }
    auto separator = weft::create_separator(handle);
    if (!separator) {
        return std::unexpected(separator.error());
    }
    auto quit = weft::create_text_menu_item(handle, std::string(TRAY_MENU_QUIT_ID),
                                            std::string(TRAY_MENU_QUIT_TEXT), true);
    if (!quit) {
        return std::unexpected(quit.error());
    }
    auto menu = weft::create_menu(handle, {std::move(*show), *separator, std::move(*quit)});
    if (!menu) {
        return std::unexpected(menu.error());
    }

    weft::TrayIconBuilder tray;
    // The context always carries the icon; a picture the tray cannot take leaves it blank.
    if (const auto& icon = handle.default_window_icon()) {
        tray.icon(*icon);
    }
    tray.tooltip(std::string(TRAY_TOOLTIP))
        .menu(std::move(*menu))
        .show_menu_on_left_click(false)
        .on_menu_event([handle](const weft::AppHandle&, const weft::MenuEvent& event) {
            on_tray_menu_event(handle, event);
        })
        .on_tray_icon_event([handle](const weft::TrayIcon&, const weft::TrayIconEvent& event) {
            on_tray_icon_event(handle, event);
        });
    // The platform keeps the icon, its menu and its handlers: the handle is not needed.
    if (auto built = std::move(tray).build(handle); !built) {
        return std::unexpected(built.error());
    }

    if (const auto window = get_main_window(handle)) {
        window->on_window_event(
            [record = MainWindowEventHandler{.app = handle, .window = *window}](
                const weft::WindowEvent& event) { on_main_window_event(record, event); });
    }
    handle.listen(std::string(weft::plugins::kDeepLinkEvent),
                  [handle](const weft::Event& event) { on_deep_link_urls(handle, event); });
    spawn_update_check(handle.async_runtime(), check_for_update_task(handle));
    return {};
}

}  // namespace tovra
