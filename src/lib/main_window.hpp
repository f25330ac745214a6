#pragma once

// The main window: finding it, bringing it to the front, and its event handler (a close
// request hides it; every resize tells the page whether it is maximized).

#include <optional>
#include <string_view>

#include "weft/app/app_handle.hpp"
#include "weft/app/webview_window.hpp"
#include "weft/core/window_event.hpp"

namespace tovra {

inline constexpr std::string_view MAIN_WINDOW_LABEL = "main";
inline constexpr std::string_view MAXIMIZE_CHANGED_EVENT = "desktop:maximize-changed";

// The webview window labelled MAIN_WINDOW_LABEL, or nothing.
std::optional<weft::WebviewWindow> get_main_window(const weft::AppHandle& app);

// Show, unminimize and focus the main window, in that order, each failure ignored; a no-op
// without a main window. Callable from any thread.
void show_main_window(const weft::AppHandle& app);

// What the main window's listener holds: nothing mutable, nothing remembered between events.
struct MainWindowEventHandler {
    weft::AppHandle app;
    weft::WebviewWindow window;
};

void on_main_window_event(const MainWindowEventHandler& handler, const weft::WindowEvent& event);

}  // namespace tovra
