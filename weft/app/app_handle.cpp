/*
 * Gives user code and plugins a copyable way into the shared core: each call forwards to the
 * AppCore the handle keeps alive, reading the build-time context or reaching the event bus, page
 * listeners, runtime, state map and window table.
 */
#include "weft/app/app_handle.hpp"

#include <utility>

#include "weft/app/app_core.hpp"

namespace weft {

AppHandle::AppHandle(std::shared_ptr<detail::AppCore> core) : core_(std::move(core)) {}

// A label that names a live window comes back as a WebviewWindow sharing both the core and that
// window's entry; an unknown label gives nullopt.
std::optional<WebviewWindow> AppHandle::get_webview_window(std::string_view label) const {
    auto entry = core_->find_window(label);
    if (!entry) {
        return std::nullopt;
    }
    return WebviewWindow(core_, std::move(entry));
}

const AppConfig& AppHandle::config() const {
    return core_->context().configuration;
}

const PackageInfo& AppHandle::package_info() const {
    return core_->context().package;
}

const std::optional<Image>& AppHandle::default_window_icon() const {
    return core_->context().window_icon;
}

const std::vector<std::string>& AppHandle::trusted_certificate_files() const {
    return core_->context().trusted_certificate_files;
}

// Emits to every page, with an empty event source.
Result<void> AppHandle::emit(std::string name, std::string payload_json) const {
    return emit_event(Event{std::move(name), std::move(payload_json), EventSource{}},
                      EventTarget::all_pages());
}

// Always succeeds, since the bus's emit reports nothing back.
Result<void> AppHandle::emit_event(Event event, EventTarget target) const {
    core_->events().emit(std::move(event), std::move(target));
    return {};
}

void AppHandle::add_page_listener(std::string_view webview_label, std::string_view event,
                                  PageHandlerId id) const {
    core_->page_events().add_listener(webview_label, event, id);
}

void AppHandle::remove_page_listener(std::string_view webview_label, std::string_view event,
                                     PageHandlerId id) const {
    core_->page_events().remove_listener(webview_label, event, id);
}

const std::vector<std::string>& AppHandle::args() const {
    return core_->args();
}

EventId AppHandle::listen(std::string name, EventHandler handler) const {
    return core_->events().listen(std::move(name), std::move(handler));
}

void AppHandle::unlisten(EventId id) const {
    core_->events().unlisten(id);
}

// May end the process at once when the backend does not take the exit request.
void AppHandle::exit(int code) const {
    core_->request_exit(code);
}

AsyncRuntime& AppHandle::async_runtime() const {
    return core_->runtime();
}

// Runs the task inline when called on the main thread; elsewhere it reports whether the backend
// queued it.
bool AppHandle::run_on_main_thread(std::function<void()> task) const {
    return core_->run_on_main_thread(std::move(task));
}

std::shared_ptr<void> AppHandle::find_state(std::type_index type) const {
    return core_->find_state(type);
}

// A second state of the same type replaces the first.
void AppHandle::add_state(std::type_index type, std::shared_ptr<void> state) const {
    core_->add_state(type, std::move(state));
}

}  // namespace weft
