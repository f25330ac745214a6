#pragma once

// The application's shared state behind every AppHandle and WebviewWindow. Created by the
// builder, kept alive by the handles; since handlers hold handles, it lives until the
// process ends.

#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "weft/acl/page_origin.hpp"
#include "weft/app/app_context.hpp"
#include "weft/app/async_runtime.hpp"
#include "weft/app/event_bus.hpp"
#include "weft/app/invoke.hpp"
#include "weft/app/page_documents.hpp"
#include "weft/app/page_events.hpp"
#include "weft/app/plugin.hpp"
#include "weft/app/tray_registry.hpp"
#include "weft/app/webview_window.hpp"
#include "weft/backend/backend.hpp"
#include "weft/url/url.hpp"

namespace weft {
class App;
}

namespace weft::detail {

struct WindowEntry {
    std::string label;
    // Main thread only; null once the window is destroyed.
    std::unique_ptr<NativeWindow> native;
    std::mutex listeners_mutex;
    std::vector<std::shared_ptr<WindowEventHandler>> listeners;
};

class AppCore final : public BackendListener, public std::enable_shared_from_this<AppCore> {
  public:
    using InvokeHandler = bool (*)(Invoke);

    AppCore(std::unique_ptr<Backend> backend, AppContext context,
            std::vector<std::unique_ptr<Plugin>> plugins, InvokeHandler router,
            WebviewSetup webview_setup, std::vector<std::string> args);
    AppCore(const AppCore&) = delete;
    AppCore& operator=(const AppCore&) = delete;
    ~AppCore() override;

    // Runs `work` on the main thread and returns its result; from another thread it is
    // carried there by the backend's main-thread helper and the caller waits. `work` must
    // return a Result<…>.
    template <typename F>
    auto on_main(F&& work) -> std::invoke_result_t<F> {
        using R = std::invoke_result_t<F>;
        // The queued callable owns the task: if the loop drops it unrun, the promise breaks
        // and the caller hears about it instead of waiting forever.
        auto task = std::make_shared<std::packaged_task<R()>>(std::forward<F>(work));
        auto result = task->get_future();
        if (!backend_->run_on_main_thread([task] { (*task)(); })) {
            return fail("the event loop is not running");
        }
        try {
            return result.get();
        } catch (const std::future_error&) {
            return fail("the event loop is not running");
        }
    }

    bool run_on_main_thread(std::function<void()> task);

    // Creates every configured window whose `create` is set. Main thread.
    Result<void> create_configured_windows();
    Result<std::shared_ptr<WindowEntry>> create_window(const WindowSettings& settings);
    [[nodiscard]] std::shared_ptr<WindowEntry> find_window(std::string_view label);

    // BackendListener
    void on_window_event(std::string_view label, WindowEvent& event) override;
    void on_page_message(PageMessage message) override;
    void on_page_navigated(std::string_view webview_label) override;

    // Hands one decoded page command, past the access check, to its plugin or to the
    // program's router.
    void dispatch_invoke(Invoke invoke);

    Backend& backend() noexcept { return *backend_; }
    AppContext& context() noexcept { return context_; }
    EventBus& events() noexcept { return events_; }
    PageEvents& page_events() noexcept { return page_events_; }
    [[nodiscard]] const std::vector<std::string>& args() const noexcept { return args_; }
    PageDocuments& documents() noexcept { return documents_; }
    AsyncRuntime& runtime() noexcept { return *runtime_; }
    // Main thread.
    TrayRegistry& trays() noexcept { return trays_; }
    [[nodiscard]] const std::vector<std::unique_ptr<Plugin>>& plugins() const noexcept {
        return plugins_;
    }
    Plugin* find_plugin(std::string_view name);

    std::shared_ptr<void> find_state(std::type_index type);
    void add_state(std::type_index type, std::shared_ptr<void> state);

    void request_exit(int code);

    // Breaks the cycles between the core and the handles its listeners, tasks and windows
    // hold, so that an application built and dropped (as tests do) frees everything. Main
    // thread; the application is unusable afterwards.
    void shutdown();

  private:
    // The calling page's URL, parsed once per navigation rather than once per call.
    const Url* page_url_for(std::string_view webview_label, const std::string& page_url);
    // Evaluates script in a webview's document; false when the webview is gone. Main thread.
    bool run_in_page(std::string_view webview_label, std::string script);
    // Where the access check takes a call from that page to come from: the core alone
    // decides, from the committed URL the backend reported.
    PageOrigin page_origin_for(std::string_view webview_label, const std::string& page_url);

    std::unique_ptr<Backend> backend_;
    // Right after the backend: the native trays are its objects and must go before it.
    TrayRegistry trays_;
    AppContext context_;
    EventBus events_;
    PageEvents page_events_;
    PageDocuments documents_;
    std::unique_ptr<AsyncRuntime> runtime_;
    std::vector<std::unique_ptr<Plugin>> plugins_;
    InvokeHandler router_;
    WebviewSetup webview_setup_;
    // The process's arguments as main received them, program path first.
    std::vector<std::string> args_;

    std::mutex windows_mutex_;
    std::map<std::string, std::shared_ptr<WindowEntry>, std::less<>> windows_;

    std::mutex state_mutex_;
    std::map<std::type_index, std::shared_ptr<void>> states_;

    // Main thread only.
    struct ParsedPage {
        std::string text;
        std::optional<Url> url;
    };
    std::map<std::string, ParsedPage, std::less<>> parsed_pages_;
};

}  // namespace weft::detail
