#include "src/lib/main_window.hpp"

#include <type_traits>
#include <variant>

namespace tovra {

std::optional<weft::WebviewWindow> get_main_window(const weft::AppHandle& app) {
    return app.get_webview_window(MAIN_WINDOW_LABEL);
}

void show_main_window(const weft::AppHandle& app) {
    const auto window = get_main_window(app);
    if (!window) {
        return;
    }
    // Each step is attempted whatever the previous one did: a window that cannot be
    // unminimized may still be shown and focused.
    (void)window->show();
    (void)window->unminimize();
    (void)window->set_focus();
}

void on_main_window_event(const MainWindowEventHandler& handler, const weft::WindowEvent& event) {
    std::visit(
        [&](const auto& kind) {
            using Kind = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<Kind, weft::window_event::CloseRequested>) {
                // Closing never ends the program: the tray brings the window back.
                kind.api.prevent_close();
                if (const auto window = get_main_window(handler.app)) {
                    (void)window->hide();
                }
            } else if constexpr (std::is_same_v<Kind, weft::window_event::Resized>) {
                // Sent on every resize, changed or not: the page's button only needs the
                // current state, and a failed query must not leave it showing "restore".
                const bool maximized = handler.window.is_maximized().value_or(false);
                (void)handler.window.emit(std::string(MAXIMIZE_CHANGED_EVENT),
                                          maximized ? "true" : "false");
            }
        },
        event);
}

}  // namespace tovra
