#pragma once

// The application's shared state behind every AppHandle and WebviewWindow. Created by the
// builder, kept alive by the handles; since handlers hold handles, it lives until the
// process ends.

#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "weft/app/app_context.hpp"
#include "weft/app/async_runtime.hpp"
#include "weft/app/event_bus.hpp"
#include "weft/app/invoke.hpp"
#include "weft/app/page_documents.hpp"
#include "weft/app/plugin.hpp"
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
            WebviewSetup webview_setup);
    AppCore(const AppCore&) = delete;
    AppCore& operator=(const AppCore&) = delete;
    ~AppCore() override;

    // Runs `work` on the main thread and returns its result; from another thread it is
    // carried there by the dispatch helper and the caller waits. `work` must return a
    // Result<…>.
    template <typename F>
    auto on_main(F&& work) -> std::invoke_result_t<F> {
        using R = std::invoke_result_t<F>;
        if (backend_->is_main_thread()) {
            return work();
        }
        // The queued callable owns the task: if the loop drops it unrun, the promise breaks
        // and the caller hears about it instead of waiting forever.
        auto task = std::make_shared<std::packaged_task<R()>>(std::forward<F>(work));
        auto result = task->get_future();
        if (!backend_->dispatch([task] { (*task)(); })) {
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

    // Called on the main thread whenever a webview's document is replaced (built-in plugins
    // that keep per-page state). Registered while the application is built.
    void add_navigation_observer(std::function<void(std::string_view webview_label)> observer);

    // Hands one decoded page command to its plugin or to the program's router.
    void dispatch_invoke(Invoke invoke, bool page_is_local);

    Backend& backend() noexcept { return *backend_; }
    AppContext& context() noexcept { return context_; }
    EventBus& events() noexcept { return events_; }
    PageDocuments& documents() noexcept { return documents_; }
    AsyncRuntime& runtime() noexcept { return *runtime_; }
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

    std::unique_ptr<Backend> backend_;
    AppContext context_;
    EventBus events_;
    PageDocuments documents_;
    std::unique_ptr<AsyncRuntime> runtime_;
    std::vector<std::unique_ptr<Plugin>> plugins_;
    InvokeHandler router_;
    WebviewSetup webview_setup_;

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
    std::vector<std::function<void(std::string_view)>> navigation_observers_;
};

}  // namespace weft::detail
