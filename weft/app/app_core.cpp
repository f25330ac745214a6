/*
 * Holds the application's shared state and answers the backend: window events, navigations and
 * page messages arrive here, and page messages are decoded into Invoke values, checked against the
 * access authority and routed to a plugin or the program's router. Windows and per-type state sit
 * in maps each guarded by its own mutex; parsed page URLs are cached per webview until it
 * navigates.
 */
#include "weft/app/app_core.hpp"

#include <cstdlib>
#include <thread>
#include <utility>

namespace weft::detail {

namespace {

constexpr std::string_view kPluginPrefix = "plugin:";

std::string not_found(std::string_view command) {
    return "Command " + std::string(command) + " not found";
}

// At least two workers, even when hardware_concurrency reports 0 (unknown) or 1.
std::size_t worker_threads() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores < 2 ? 2 : cores;
}

}  // namespace

// runtime_ reads backend_ in its initializer, which works because backend_ is declared, and so
// initialized, before it.
AppCore::AppCore(std::unique_ptr<Backend> backend, AppContext context,
                 std::vector<std::unique_ptr<Plugin>> plugins, InvokeHandler router,
                 WebviewSetup webview_setup)
    : backend_(std::move(backend)),
      context_(std::move(context)),
      runtime_(std::make_unique<AsyncRuntime>(worker_threads(), backend_->make_clock())),
      plugins_(std::move(plugins)),
      router_(router),
      webview_setup_(std::move(webview_setup)) {
    // Set after the move, so the webview setup points at the assets owned by the core's context
    // rather than the moved-from one.
    webview_setup_.assets = context_.assets.get();
    events_.set_main_thread_runner(
        [this](std::function<void()> task) { run_on_main_thread(std::move(task)); });
}

AppCore::~AppCore() = default;

// On the main thread the task runs at once and the result is true; elsewhere it is whether the
// backend accepted the task for dispatch.
bool AppCore::run_on_main_thread(std::function<void()> task) {
    if (backend_->is_main_thread()) {
        task();
        return true;
    }
    return backend_->dispatch(std::move(task));
}

Result<void> AppCore::create_configured_windows() {
    for (const auto& settings : context_.configuration.windows) {
        if (!settings.create) {
            continue;
        }
        if (auto created = create_window(settings); !created) {
            return std::unexpected(created.error());
        }
    }
    return {};
}

Result<std::shared_ptr<WindowEntry>> AppCore::create_window(const WindowSettings& settings) {
    // Labels are unique: a second window with the same label fails before the backend creates
    // anything.
    if (find_window(settings.label)) {
        return fail("a window labelled `" + settings.label + "` already exists");
    }
    auto native = backend_->create_window(settings, webview_setup_);
    if (!native) {
        return std::unexpected(native.error());
    }
    auto entry = std::make_shared<WindowEntry>();
    entry->label = settings.label;
    entry->native = std::move(*native);
    std::lock_guard lock(windows_mutex_);
    windows_.emplace(entry->label, entry);
    return entry;
}

std::shared_ptr<WindowEntry> AppCore::find_window(std::string_view label) {
    std::lock_guard lock(windows_mutex_);
    const auto found = windows_.find(label);
    return found == windows_.end() ? nullptr : found->second;
}

void AppCore::on_window_event(std::string_view label, WindowEvent& event) {
    auto entry = find_window(label);
    if (!entry) {
        return;
    }
    // Listeners are copied out so handlers run without the lock held and may add or remove
    // listeners themselves.
    std::vector<std::shared_ptr<WindowEventHandler>> listeners;
    {
        std::lock_guard lock(entry->listeners_mutex);
        listeners = entry->listeners;
    }
    for (const auto& listener : listeners) {
        (*listener)(event);
    }
    const auto* close = std::get_if<window_event::CloseRequested>(&event);
    // Only a CloseRequested that no listener prevented goes on to destroy the window; every other
    // event ends here.
    if (close == nullptr || close->api.is_prevented()) {
        return;
    }
    // Nobody kept the window: it goes, and its listeners hear that last.
    {
        std::lock_guard lock(windows_mutex_);
        windows_.erase(entry->label);
    }
    // The native window is released before Destroyed is sent, and that notice goes to the
    // listeners copied above.
    entry->native.reset();
    WindowEvent destroyed = window_event::Destroyed{};
    for (const auto& listener : listeners) {
        (*listener)(destroyed);
    }
    std::lock_guard lock(entry->listeners_mutex);
    entry->listeners.clear();
}

// Reparses only when the page text changed or the last parse failed; two calls from one page with
// the same text share one Url. A failed parse returns null, which no remote grant fits.
const Url* AppCore::page_url_for(std::string_view webview_label, const std::string& page_url) {
    auto found = parsed_pages_.find(webview_label);
    if (found == parsed_pages_.end()) {
        found = parsed_pages_.emplace(std::string(webview_label), ParsedPage{}).first;
    }
    ParsedPage& page = found->second;
    if (!page.url || page.text != page_url) {
        page.text = page_url;
        auto parsed = Url::parse(page_url);
        page.url = parsed ? std::optional<Url>(std::move(*parsed)) : std::nullopt;
    }
    return page.url ? &*page.url : nullptr;
}

void AppCore::on_page_navigated(std::string_view webview_label) {
    documents_.navigated(webview_label);
    // Drops the cached URL so the first call from the new page parses its own address.
    if (const auto found = parsed_pages_.find(webview_label); found != parsed_pages_.end()) {
        parsed_pages_.erase(found);
    }
    for (const auto& observer : navigation_observers_) {
        observer(webview_label);
    }
}

void AppCore::add_navigation_observer(std::function<void(std::string_view)> observer) {
    navigation_observers_.push_back(std::move(observer));
}

void AppCore::on_page_message(PageMessage message) {
    // No arguments give an empty JSON object; text that parses becomes the JSON body, and text
    // that does not is passed on as raw bytes.
    InvokeBody body = nlohmann::json::object();
    if (!message.args_json.empty()) {
        auto parsed = nlohmann::json::parse(message.args_json, nullptr, false);
        if (parsed.is_discarded()) {
            body = std::vector<std::uint8_t>(message.args_json.begin(), message.args_json.end());
        } else {
            body = std::move(parsed);
        }
    }
    const bool local = message.page_is_local;
    Invoke invoke{
        .command = std::move(message.command),
        .window_label = std::move(message.window_label),
        .webview_label = std::move(message.webview_label),
        .page_url = std::move(message.page_url),
        .body = std::move(body),
        .resolver = InvokeResolver([reply = std::move(message.reply)](bool ok, std::string json) {
            reply(PageReply{ok, std::move(json)});
        }),
        .app = AppHandle(shared_from_this()),
    };
    dispatch_invoke(std::move(invoke), local);
}

void AppCore::dispatch_invoke(Invoke invoke, bool page_is_local) {
    const bool is_plugin_command = invoke.command.starts_with(kPluginPrefix);
    const AccessAuthority& authority = context_.authority;
    // Only commands the authority marks as checked build a caller context; a remote page's origin
    // carries its parsed URL, or null when it did not parse.
    if (authority.requires_check(invoke.command)) {
        PageOrigin origin;
        if (page_is_local) {
            origin.kind = PageOrigin::Kind::Local;
        } else {
            origin.kind = PageOrigin::Kind::Remote;
            origin.url = page_url_for(invoke.webview_label, invoke.page_url);
        }
        const CallerContext caller{invoke.window_label, invoke.webview_label, origin};
        // A denied call is rejected with the authority's message and never reaches a handler.
        if (auto granted = authority.resolve_access(invoke.command, caller); !granted) {
            invoke.resolver.reject(granted.error().message());
            return;
        }
    }

    // Copied because the router takes the invoke by move, while the not-found reply still needs
    // both.
    const InvokeResolver resolver = invoke.resolver;
    const std::string command = invoke.command;
    bool handled = false;
    if (is_plugin_command) {
        // E.g. "plugin:fs|read" gives plugin "fs" and command "read"; with no bar or an unknown
        // plugin the call ends as not found.
        const std::string_view rest = std::string_view(command).substr(kPluginPrefix.size());
        const auto bar = rest.find('|');
        if (bar != std::string_view::npos) {
            if (Plugin* plugin = find_plugin(rest.substr(0, bar))) {
                handled = plugin->handle(rest.substr(bar + 1), invoke);
            }
        }
    } else if (router_ != nullptr) {
        handled = router_(std::move(invoke));
    }
    if (!handled) {
        resolver.reject(not_found(command));
    }
}

Plugin* AppCore::find_plugin(std::string_view name) {
    for (const auto& plugin : plugins_) {
        if (plugin->name() == name) {
            return plugin.get();
        }
    }
    return nullptr;
}

std::shared_ptr<void> AppCore::find_state(std::type_index type) {
    std::lock_guard lock(state_mutex_);
    const auto found = states_.find(type);
    return found == states_.end() ? nullptr : found->second;
}

void AppCore::add_state(std::type_index type, std::shared_ptr<void> state) {
    std::lock_guard lock(state_mutex_);
    states_.insert_or_assign(type, std::move(state));
}

void AppCore::shutdown() {
    // Workers waiting for the main thread must be released before they are joined.
    backend_->stop_dispatch();
    runtime_->stop();
    runtime_->clock().drop_sleepers();
    // Windows are swapped into a local under the lock, so their listeners and native windows are
    // released without holding it.
    decltype(windows_) windows;
    {
        std::lock_guard lock(windows_mutex_);
        windows.swap(windows_);
    }
    for (auto& [label, entry] : windows) {
        std::lock_guard lock(entry->listeners_mutex);
        entry->listeners.clear();
        entry->native.reset();
    }
    events_.clear();
    navigation_observers_.clear();
    runtime_.reset();
    // States are moved out under their lock and destroyed when shutdown returns; plugins are
    // cleared before that.
    decltype(states_) states;
    {
        std::lock_guard lock(state_mutex_);
        states.swap(states_);
    }
    plugins_.clear();
}

// When the backend does not take the request, stdio buffers are flushed and the process ends at
// once with the code.
void AppCore::request_exit(int code) {
    if (!backend_->request_exit(code)) {
        std::fflush(nullptr);
        std::_Exit(code);
    }
}

}  // namespace weft::detail
