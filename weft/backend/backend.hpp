#pragma once

// The seam between the platform core and a desktop backend. The core owns one Backend for the
// life of the application; the backend owns its native windows. Every member except
// `dispatch`, `run_on_main_thread`, `is_main_thread`, `stop_dispatch` and `request_exit` is
// called on the main thread only. The program hands the backend it runs on to the builder.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "weft/backend/native_tray.hpp"
#include "weft/config/window_settings.hpp"
#include "weft/core/clock.hpp"
#include "weft/core/error.hpp"
#include "weft/core/window_event.hpp"
#include "weft/tray/menu.hpp"
#include "weft/tray/tray_icon_attributes.hpp"

namespace weft {

class Assets;

// A reply to one page message, sent once by the core; `ok` false carries an error value.
// Both members are JSON texts.
struct PageReply {
    bool ok = true;
    std::string json;
};

// What a backend hands the core for every page command it accepted from a page: the
// message is already authenticated (the bridge checked its key and that it came from the
// top frame). The backend only reports where the page is; the core alone decides from that
// URL whether the page is the application's own and which origin the access check sees.
struct PageMessage {
    std::string window_label;
    std::string webview_label;
    // The URL of the document the webview had committed to at the time of the call.
    std::string page_url;
    std::string command;
    // The JSON text of the arguments object (or "{}").
    std::string args_json;
    // Sends the reply to the page. May be called from any thread; the core calls it once.
    std::function<void(PageReply)> reply;
};

// Calls the backend makes into the core. All of them arrive on the main thread.
class BackendListener {
  public:
    virtual ~BackendListener() = default;
    virtual void on_window_event(std::string_view label, WindowEvent& event) = 0;
    virtual void on_page_message(PageMessage message) = 0;
    // A document in a webview started loading a new page (page listeners of the old one end).
    virtual void on_page_navigated(std::string_view webview_label) = 0;
};

// One native window with its webview.
class NativeWindow {
  public:
    virtual ~NativeWindow() = default;

    [[nodiscard]] virtual const std::string& label() const = 0;

    virtual Result<void> show() = 0;
    virtual Result<void> hide() = 0;
    virtual Result<void> minimize() = 0;
    virtual Result<void> unminimize() = 0;
    virtual Result<void> maximize() = 0;
    virtual Result<void> unmaximize() = 0;
    virtual Result<void> set_focus() = 0;
    [[nodiscard]] virtual Result<bool> is_maximized() const = 0;
    [[nodiscard]] virtual Result<bool> is_minimized() const = 0;
    [[nodiscard]] virtual Result<bool> is_visible() const = 0;
    [[nodiscard]] virtual Result<bool> is_focused() const = 0;

    // Runs script in the window's top-level document (event delivery to page listeners).
    virtual Result<void> eval(std::string script) = 0;
};

// What a backend needs to build the page side of every webview.
struct WebviewSetup {
    // Injected at document start into the top frame of every page.
    std::string bridge_script;
    // The per-launch key that the bridge script sends with every message.
    std::string ipc_key;
    // Served on the application's local asset origin; may be null.
    const Assets* assets = nullptr;
    // Test builds only: PEM certificate files that the webview trusts for `trusted_host`.
    std::vector<std::string> trusted_certificate_files;
    std::string trusted_host;
};

class Backend {
  public:
    virtual ~Backend() = default;

    // Runs the event loop on the calling (main) thread: calls `on_ready` once the loop is
    // running, and returns the exit code once `request_exit` has been handled.
    virtual int run(BackendListener& listener, std::function<void()> on_ready) = 0;

    // Whether the calling thread is the backend's main thread.
    [[nodiscard]] virtual bool is_main_thread() const = 0;

    // Queues `task` to run on the main thread. Callable from any thread. Returns false if the
    // loop is gone and the task will never run.
    virtual bool dispatch(std::function<void()> task) = 0;

    // The one way anything gets work onto the main thread: runs `task` at once when called
    // there, otherwise queues it. Callable from any thread; false when the task will never run.
    bool run_on_main_thread(std::function<void()> task) {
        if (is_main_thread()) {
            task();
            return true;
        }
        return dispatch(std::move(task));
    }

    // Refuses every later dispatch and drops the tasks still queued (tear-down). Callable
    // from any thread.
    virtual void stop_dispatch() {}

    // Asks the loop to end; `run` then returns `code`. Callable from any thread; false when
    // the request could not be handed to the loop.
    virtual bool request_exit(int code) = 0;

    // The clock the async run time sleeps on.
    virtual std::shared_ptr<Clock> make_clock() { return std::make_shared<SteadyClock>(); }

    // Creates a window (and its webview) from its settings. Main thread.
    virtual Result<std::unique_ptr<NativeWindow>> create_window(const WindowSettings& settings,
                                                                const WebviewSetup& webview) = 0;

    // Menus and the tray (main thread). A menu is plain data until a tray shows it; each step
    // may still fail, so that what a program does on a refusal can be tested.
    virtual Result<TextMenuItem> create_menu_item(TextMenuItem item) { return item; }
    virtual Result<PredefinedMenuItem> create_separator() { return PredefinedMenuItem{}; }
    virtual Result<Menu> create_menu(std::vector<MenuEntry> entries) {
        return Menu{std::move(entries)};
    }
    // Puts an icon on the desktop. A desktop with nowhere to show it is not an error: the
    // tray then exists without being seen.
    virtual Result<std::unique_ptr<NativeTray>> create_tray(TrayIconAttributes attributes,
                                                            TrayEventSink sink) = 0;
};

}  // namespace weft
