/*
 * Hooks the main window's events, the deep-link listener and a detached update check into the
 * application, and always reports success.
 */
#include "src/lib/setup_app.hpp"

#include "src/lib/deep_links.hpp"
#include "src/lib/main_window.hpp"
#include "src/lib/update_check.hpp"
#include "weft/plugins/deep_link/deep_link_plugin.hpp"

namespace tovra {

weft::Result<void> setup_app(weft::App& app) {
    const weft::AppHandle handle = app.handle();
    // Without a main window no window listener is attached, but the deep-link listener and the
    // update check are still set up.
    if (const auto window = get_main_window(handle)) {
        window->on_window_event(
            [record = MainWindowEventHandler{handle, *window}](const weft::WindowEvent& event) {
                on_main_window_event(record, event);
            });
    }
    handle.listen(std::string(weft::plugins::kDeepLinkEvent),
                  [handle](const weft::Event& event) { on_deep_link_urls(handle, event); });
    spawn_update_check(handle.async_runtime(), check_for_update_task(handle));
    return {};
}

}  // namespace tovra
