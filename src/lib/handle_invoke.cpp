#include "src/lib/handle_invoke.hpp"

#include <array>
#include <cstddef>
#include <optional>
#include <utility>

#include "src/lib/desktop_info.hpp"
#include "src/lib/main_window.hpp"
#include "weft/app/async_runtime.hpp"
#include "weft/config/package_info.hpp"
#include "weft/plugins/opener/opener.hpp"

namespace tovra {

namespace {

// The window that holds the calling webview; replies with the platform's error when it is
// not a webview window.
std::optional<weft::WebviewWindow> calling_window(const weft::Invoke& invoke) {
    auto window = invoke.webview_window();
    if (!window) {
        invoke.resolver.reject(window.error().message());
        return std::nullopt;
    }
    return std::move(*window);
}

void window_close(const weft::Invoke& invoke) {
    // Always the main window, whichever window asked: the page's close button hides the app.
    if (const auto window = get_main_window(invoke.app)) {
        (void)window->hide();
    }
    invoke.resolver.resolve(nullptr);
}

void window_minimize(const weft::Invoke& invoke) {
    if (const auto window = calling_window(invoke)) {
        (void)window->minimize();
        invoke.resolver.resolve(nullptr);
    }
}

void window_toggle_maximize(const weft::Invoke& invoke) {
    if (const auto window = calling_window(invoke)) {
        // A failed query counts as "not maximized": the button then maximizes.
        if (window->is_maximized().value_or(false)) {
            (void)window->unmaximize();
        } else {
            (void)window->maximize();
        }
        invoke.resolver.resolve(nullptr);
    }
}

void window_is_maximized(const weft::Invoke& invoke) {
    if (const auto window = calling_window(invoke)) {
        invoke.resolver.resolve(window->is_maximized().value_or(false));
    }
}

void get_desktop_info(const weft::Invoke& invoke) {
    const auto info = make_desktop_info(invoke.app.package_info().version);
    invoke.resolver.resolve_json(to_json(info));
}

void spawn_open_external(weft::Invoke& invoke) {
    weft::AsyncRuntime& runtime = invoke.app.async_runtime();
    runtime.spawn(open_external(std::move(invoke)));
}

// The six commands in the router's order. A handler answers its command before it returns,
// except open_external, whose task takes the command and answers when it is done.
struct Route {
    std::string_view name;
    void (*handler)(weft::Invoke& invoke);
};

constexpr std::array<Route, 6> kRoutes{{
    {"window_close", [](weft::Invoke& invoke) { window_close(invoke); }},
    {"window_minimize", [](weft::Invoke& invoke) { window_minimize(invoke); }},
    {"window_toggle_maximize", [](weft::Invoke& invoke) { window_toggle_maximize(invoke); }},
    {"window_is_maximized", [](weft::Invoke& invoke) { window_is_maximized(invoke); }},
    {"get_desktop_info", [](weft::Invoke& invoke) { get_desktop_info(invoke); }},
    {"open_external", spawn_open_external},
}};

// No two names have the same length, so the size check inside == rejects all but one
// candidate and a single whole-name comparison decides.
constexpr bool names_differ_in_length() {
    for (std::size_t i = 0; i < kRoutes.size(); ++i) {
        for (std::size_t j = i + 1; j < kRoutes.size(); ++j) {
            if (kRoutes[i].name.size() == kRoutes[j].name.size()) return false;
        }
    }
    return true;
}
static_assert(names_differ_in_length());

}  // namespace

bool is_allowed_external_url(std::string_view url) {
    for (const std::string_view prefix : EXTERNAL_URL_PREFIXES) {
        if (url.starts_with(prefix)) {
            return true;
        }
    }
    return false;
}

asio::awaitable<void> open_external(weft::Invoke invoke) {
    const auto url = invoke.string_arg("url");
    if (!url) {
        invoke.resolver.reject(url.error().message());
        co_return;
    }
    if (!is_allowed_external_url(*url)) {
        invoke.resolver.reject(BLOCKED_URL_MESSAGE);
        co_return;
    }
    // The opener plugin is registered at start-up, so its state is always there.
    const auto opener = invoke.app.try_state<weft::plugins::Opener>();
    if (auto opened = opener->open_url(*url, std::nullopt); !opened) {
        invoke.resolver.reject(opened.error().message());
        co_return;
    }
    invoke.resolver.resolve(nullptr);
}

bool handle_invoke(weft::Invoke invoke) {
    const std::string_view name = invoke.command;
    for (const Route& route : kRoutes) {
        if (name == route.name) {
            route.handler(invoke);
            return true;
        }
    }
    return false;
}

}  // namespace tovra
