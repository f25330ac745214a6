#pragma once

// A handle on the running application. Copyable and cheap; every copy names the same
// application, which lives until the process ends. Usable from any thread.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "weft/app/event.hpp"
#include "weft/app/event_bus.hpp"
#include "weft/app/page_listeners.hpp"
#include "weft/app/webview_window.hpp"
#include "weft/core/error.hpp"

namespace weft {

class AsyncRuntime;
struct AppConfig;
struct PackageInfo;
struct Image;

namespace detail {
class AppCore;
}

class AppHandle {
  public:
    explicit AppHandle(std::shared_ptr<detail::AppCore> core);

    [[nodiscard]] std::optional<WebviewWindow> get_webview_window(std::string_view label) const;

    [[nodiscard]] const AppConfig& config() const;
    [[nodiscard]] const PackageInfo& package_info() const;
    [[nodiscard]] const std::optional<Image>& default_window_icon() const;
    // Test builds only: PEM files trusted in place of the system's certificate store.
    [[nodiscard]] const std::vector<std::string>& trusted_certificate_files() const;

    // Emits an event from the platform to every listener of its name: native listeners and
    // every page.
    Result<void> emit(std::string name, std::string payload_json) const;
    // Emits `event`, with the source it records, to every native listener of its name and to
    // the page listeners of the pages `target` names.
    [[nodiscard]] Result<void> emit_event(Event event, EventTarget target) const;
    EventId listen(std::string name, EventHandler handler) const;
    void unlisten(EventId id) const;

    // The listeners that pages register through the bridge: `id` is the page's own handler
    // id. A page's registrations end with its document.
    void add_page_listener(std::string_view webview_label, std::string_view event,
                           PageHandlerId id) const;
    void remove_page_listener(std::string_view webview_label, std::string_view event,
                              PageHandlerId id) const;

    // The process's arguments as the program's entry received them, program path first.
    [[nodiscard]] const std::vector<std::string>& args() const;

    // Ends the event loop; the process exits with `code`. If the request cannot reach the
    // loop, the process exits at once with that code.
    void exit(int code) const;

    [[nodiscard]] AsyncRuntime& async_runtime() const;

    // Runs `task` on the main thread: inline when called there, else queued. False when the
    // loop is gone.
    bool run_on_main_thread(std::function<void()> task) const;

    // Managed state of plugins, looked up by type.
    template <typename T>
    [[nodiscard]] std::shared_ptr<T> try_state() const {
        return std::static_pointer_cast<T>(find_state(std::type_index(typeid(T))));
    }
    template <typename T>
    void manage(std::shared_ptr<T> state) const {
        add_state(std::type_index(typeid(T)), std::move(state));
    }

    [[nodiscard]] const std::shared_ptr<detail::AppCore>& core() const noexcept { return core_; }

  private:
    [[nodiscard]] std::shared_ptr<void> find_state(std::type_index type) const;
    void add_state(std::type_index type, std::shared_ptr<void> state) const;

    std::shared_ptr<detail::AppCore> core_;
};

}  // namespace weft
