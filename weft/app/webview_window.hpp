#pragma once

// A handle on one window and its webview. Copyable and cheap; every copy names the same
// window. Operations may be called from any thread: off the main thread they are carried to
// the event loop by the dispatch helper and wait for their result. A handle whose window has
// been destroyed fails every operation.

#include <functional>
#include <memory>
#include <string>

#include "weft/core/error.hpp"
#include "weft/core/window_event.hpp"

namespace weft {

namespace detail {
class AppCore;
struct WindowEntry;
}  // namespace detail

using WindowEventHandler = std::function<void(const WindowEvent&)>;

class WebviewWindow {
  public:
    WebviewWindow(std::shared_ptr<detail::AppCore> core,
                  std::shared_ptr<detail::WindowEntry> entry);

    [[nodiscard]] const std::string& label() const;

    Result<void> show() const;
    Result<void> hide() const;
    Result<void> minimize() const;
    Result<void> unminimize() const;
    Result<void> maximize() const;
    Result<void> unmaximize() const;
    Result<void> set_focus() const;
    [[nodiscard]] Result<bool> is_maximized() const;
    [[nodiscard]] Result<bool> is_minimized() const;
    [[nodiscard]] Result<bool> is_visible() const;
    [[nodiscard]] Result<bool> is_focused() const;

    // Adds a listener for this window's events; it stays for the life of the window.
    void on_window_event(WindowEventHandler handler) const;

    // Emits an event to every listener of its name, in every page and in native code.
    Result<void> emit(std::string name, std::string payload_json) const;

  private:
    std::shared_ptr<detail::AppCore> core_;
    std::shared_ptr<detail::WindowEntry> entry_;
};

}  // namespace weft
