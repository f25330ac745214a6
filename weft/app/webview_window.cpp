/*
 * Each query or state change wraps one NativeWindow call in `on_window`, which runs it through the
 * core's `on_main`. It fails with the window's label once the shared entry holds no native window.
 * Handles share the core and the entry by shared_ptr, so a handle can outlive its window and then
 * fails each such call. Listeners go straight into the entry's list under its own mutex, and
 * `emit` goes through an application handle.
 */
#include "weft/app/webview_window.hpp"

#include <utility>

#include "weft/app/app_core.hpp"

namespace weft {

namespace {

// Every window operation: on the main thread, against a window that still exists.
template <typename R, typename Op>
Result<R> on_window(detail::AppCore& core, const std::shared_ptr<detail::WindowEntry>& entry,
                    Op op) {
    return core.on_main([&]() -> Result<R> {
        // Checked inside the main-thread task, just before `op` runs, not on the calling thread.
        if (!entry->native) {
            return fail("the window `" + entry->label + "` has been destroyed");
        }
        // `op`'s Result is returned as is; `R` comes from the caller, `void` for actions and
        // `bool` for queries.
        return op(*entry->native);
    });
}

}  // namespace

WebviewWindow::WebviewWindow(std::shared_ptr<detail::AppCore> core,
                             std::shared_ptr<detail::WindowEntry> entry)
    : core_(std::move(core)), entry_(std::move(entry)) {}

const std::string& WebviewWindow::label() const {
    // Read directly, with no main-thread hop and no check that the window still exists.
    return entry_->label;
}

Result<void> WebviewWindow::show() const {
    return on_window<void>(*core_, entry_, [](NativeWindow& w) { return w.show(); });
}
Result<void> WebviewWindow::hide() const {
    return on_window<void>(*core_, entry_, [](NativeWindow& w) { return w.hide(); });
}
Result<void> WebviewWindow::minimize() const {
    return on_window<void>(*core_, entry_, [](NativeWindow& w) { return w.minimize(); });
}
Result<void> WebviewWindow::unminimize() const {
    return on_window<void>(*core_, entry_, [](NativeWindow& w) { return w.unminimize(); });
}
Result<void> WebviewWindow::maximize() const {
    return on_window<void>(*core_, entry_, [](NativeWindow& w) { return w.maximize(); });
}
Result<void> WebviewWindow::unmaximize() const {
    return on_window<void>(*core_, entry_, [](NativeWindow& w) { return w.unmaximize(); });
}
Result<void> WebviewWindow::set_focus() const {
    return on_window<void>(*core_, entry_, [](NativeWindow& w) { return w.set_focus(); });
}
Result<bool> WebviewWindow::is_maximized() const {
    return on_window<bool>(*core_, entry_, [](NativeWindow& w) { return w.is_maximized(); });
}
Result<bool> WebviewWindow::is_minimized() const {
    return on_window<bool>(*core_, entry_, [](NativeWindow& w) { return w.is_minimized(); });
}
Result<bool> WebviewWindow::is_visible() const {
    return on_window<bool>(*core_, entry_, [](NativeWindow& w) { return w.is_visible(); });
}
Result<bool> WebviewWindow::is_focused() const {
    return on_window<bool>(*core_, entry_, [](NativeWindow& w) { return w.is_focused(); });
}

void WebviewWindow::on_window_event(WindowEventHandler handler) const {
    // Uses the entry's mutex rather than `on_main`, so this never waits on the event loop. It
    // appends even when the native window is already gone.
    std::lock_guard lock(entry_->listeners_mutex);
    entry_->listeners.push_back(std::make_shared<WindowEventHandler>(std::move(handler)));
}

Result<void> WebviewWindow::emit(std::string name, std::string payload_json) const {
    // Goes through a temporary AppHandle on the same core; this window adds nothing to the event.
    return AppHandle(core_).emit(std::move(name), std::move(payload_json));
}

}  // namespace weft
