/*
 * Implements the backend entirely in memory for tests. HeadlessWindow records every requested
 * operation, changes its public fields only when the backend does not fail that operation, and
 * posts window-manager-like events through dispatch. HeadlessBackend guards its task queue,
 * failure set, exit code, listener and its registries of live windows and trays with one mutex.
 * Tasks run either from run(), which blocks like a real loop, or from pump() and pump_until() on a
 * test thread after attach(). Queued tasks and listener callbacks always run with the mutex
 * released, so they may call back into the backend.
 */
#include "weft/backend/headless/headless_backend.hpp"

#include <algorithm>
#include <utility>

#include "weft/backend/headless/headless_tray.hpp"
#include "weft/backend/start_uri.hpp"
#include "weft/bridge/local_assets.hpp"

namespace weft::headless {

namespace {

// Builds the error every injected failure returns, naming the operation.
Result<void> injected(const char* name) {
    return weft::fail(std::string("injected failure: ") + name);
}

}  // namespace

// focused starts true only for a window that is both visible and asked to take focus. page_url is
// where start_uri sends these settings under the local asset origin.
HeadlessWindow::HeadlessWindow(HeadlessBackend& backend, const WindowSettings& settings)
    : visible(settings.visible),
      maximized(settings.maximized),
      focused(settings.visible && settings.focus),
      size{static_cast<std::uint32_t>(settings.width), static_cast<std::uint32_t>(settings.height)},
      title(settings.title),
      decorations(settings.decorations),
      centered(settings.center),
      page_url(start_uri(settings, kLocalAssetOrigin)),
      backend_(backend),
      label_(settings.label) {}

HeadlessWindow::~HeadlessWindow() {
    // Removes the backend's entry for this label, so window() returns null afterwards.
    backend_.forget(label_);
}

Result<void> HeadlessWindow::record(Operation op, const char* name) {
    // The name is recorded before the failure check, so operations also lists failed calls;
    // callers change state only on success.
    operations.emplace_back(name);
    if (backend_.failing(op)) {
        return injected(name);
    }
    return {};
}

// A window manager answers a change of maximized state with a resize, later, from its loop.
void HeadlessWindow::resized() {
    // Copies the size now and captures the backend pointer and the label rather than this. The
    // event therefore carries the size as it was and is still sent if the window is destroyed
    // before the task runs; it reaches the listener only when the queue is run.
    const PhysicalSize now = size;
    backend_.dispatch([backend = &backend_, label = label_, now] {
        backend->send_window_event(label, window_event::Resized{now});
    });
}

Result<void> HeadlessWindow::show() {
    auto ok = record(Operation::Show, "show");
    if (ok) {
        visible = true;
    }
    return ok;
}

Result<void> HeadlessWindow::hide() {
    auto ok = record(Operation::Hide, "hide");
    if (ok) {
        visible = false;
        // A hidden window loses focus, and show() does not give it back.
        focused = false;
    }
    return ok;
}

Result<void> HeadlessWindow::minimize() {
    auto ok = record(Operation::Minimize, "minimize");
    if (ok) {
        minimized = true;
        // Minimizing also drops focus, and unminimize() does not restore it.
        focused = false;
    }
    return ok;
}

Result<void> HeadlessWindow::unminimize() {
    auto ok = record(Operation::Unminimize, "unminimize");
    if (ok) {
        minimized = false;
    }
    return ok;
}

Result<void> HeadlessWindow::maximize() {
    auto ok = record(Operation::Maximize, "maximize");
    if (ok) {
        maximized = true;
        // The sizes are fixed: maximize always gives 1920x1080 and unmaximize 1280x800, whatever
        // the earlier size, and each posts a Resized event with the new size.
        size = {1920, 1080};
        resized();
    }
    return ok;
}

Result<void> HeadlessWindow::unmaximize() {
    auto ok = record(Operation::Unmaximize, "unmaximize");
    if (ok) {
        maximized = false;
        size = {1280, 800};
        resized();
    }
    return ok;
}

Result<void> HeadlessWindow::set_focus() {
    auto ok = record(Operation::SetFocus, "set_focus");
    if (ok) {
        focused = true;
    }
    return ok;
}

Result<bool> HeadlessWindow::is_maximized() const {
    // Queries are not added to operations; an injected failure returns an error and leaves the
    // state as it is.
    if (backend_.failing(Operation::IsMaximized)) {
        return weft::fail("injected failure: is_maximized");
    }
    return maximized;
}

Result<bool> HeadlessWindow::is_minimized() const {
    if (backend_.failing(Operation::IsMinimized)) {
        return weft::fail("injected failure: is_minimized");
    }
    return minimized;
}

Result<bool> HeadlessWindow::is_visible() const {
    if (backend_.failing(Operation::IsVisible)) {
        return weft::fail("injected failure: is_visible");
    }
    return visible;
}

Result<bool> HeadlessWindow::is_focused() const {
    if (backend_.failing(Operation::IsFocused)) {
        return weft::fail("injected failure: is_focused");
    }
    return focused;
}

Result<void> HeadlessWindow::eval(std::string script) {
    // eval is not recorded in operations, and a failed eval keeps no script.
    if (backend_.failing(Operation::Eval)) {
        return injected("eval");
    }
    scripts.push_back(std::move(script));
    return {};
}

// main_thread_ is the constructing thread until run() replaces it with the loop's thread.
HeadlessBackend::HeadlessBackend()
    : main_thread_(std::this_thread::get_id()), clock_(std::make_shared<VirtualClock>()) {}

HeadlessBackend::~HeadlessBackend() = default;

int HeadlessBackend::run(BackendListener& listener, std::function<void()> on_ready) {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock because other threads read these fields through is_main_thread() and
        // the event senders.
        main_thread_ = std::this_thread::get_id();
        listener_ = &listener;
    }
    // Called without the lock, so it can dispatch tasks or request an exit.
    on_ready();
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            // Queued work is drained before an exit takes effect. For example, request_exit(3)
            // with two tasks queued runs both tasks, then returns 3.
            wake_.wait(lock, [this] { return exit_code_.has_value() || !queue_.empty(); });
            if (queue_.empty()) {
                // From now on dispatch returns false, because nothing would run the work.
                closed_ = true;
                return *exit_code_;
            }
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        // Runs unlocked, so the task can dispatch more work.
        task();
    }
}

bool HeadlessBackend::is_main_thread() const {
    std::lock_guard lock(mutex_);
    return std::this_thread::get_id() == main_thread_;
}

bool HeadlessBackend::dispatch(std::function<void()> task) {
    std::lock_guard lock(mutex_);
    // Refuses work once the loop has ended or stop_dispatch ran, and whenever Dispatch is made to
    // fail.
    if (closed_ || failing_.contains(Operation::Dispatch)) {
        return false;
    }
    queue_.push_back(std::move(task));
    wake_.notify_all();
    return true;
}

void HeadlessBackend::stop_dispatch() {
    // The removed tasks are destroyed when dropped leaves scope, after the lock is released, so a
    // destructor that calls back into the backend does not block on the mutex.
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        dropped.swap(queue_);
    }
}

bool HeadlessBackend::request_exit(int code) {
    std::lock_guard lock(mutex_);
    if (failing_.contains(Operation::Exit)) {
        return false;
    }
    // A later call made before the loop wakes overwrites the code.
    exit_code_ = code;
    wake_.notify_all();
    return true;
}

Result<std::unique_ptr<NativeWindow>> HeadlessBackend::create_window(const WindowSettings& settings,
                                                                     const WebviewSetup& webview) {
    (void)webview;
    // failing() takes the lock itself, so the check has to come before the lock_guard below.
    if (failing(Operation::CreateWindow)) {
        return weft::fail("injected failure: create_window");
    }
    auto window = std::make_unique<HeadlessWindow>(*this, settings);
    std::lock_guard lock(mutex_);
    // Keyed by label; each window removes its own entry when it is destroyed.
    windows_[settings.label] = window.get();
    return std::unique_ptr<NativeWindow>(std::move(window));
}

Result<TextMenuItem> HeadlessBackend::create_menu_item(TextMenuItem item) {
    // Menu parts come back exactly as given; only the injected failure is simulated.
    if (failing(Operation::CreateMenuItem)) {
        return weft::fail("injected failure: create_menu_item");
    }
    return item;
}

Result<PredefinedMenuItem> HeadlessBackend::create_separator() {
    if (failing(Operation::CreateSeparator)) {
        return weft::fail("injected failure: create_separator");
    }
    return PredefinedMenuItem{};
}

Result<Menu> HeadlessBackend::create_menu(std::vector<MenuEntry> entries) {
    if (failing(Operation::CreateMenu)) {
        return weft::fail("injected failure: create_menu");
    }
    return Menu{std::move(entries)};
}

Result<std::unique_ptr<NativeTray>> HeadlessBackend::create_tray(TrayIconAttributes attributes,
                                                                 TrayEventSink sink) {
    if (failing(Operation::CreateTray)) {
        return weft::fail("injected failure: create_tray");
    }
    auto tray = std::make_unique<HeadlessTray>(*this, std::move(attributes), std::move(sink));
    std::lock_guard lock(mutex_);
    // Kept in creation order, which is the order trays() returns.
    trays_.push_back(tray.get());
    return std::unique_ptr<NativeTray>(std::move(tray));
}

HeadlessTray* HeadlessBackend::tray(const std::string& id) const {
    std::lock_guard lock(mutex_);
    const auto found =
        std::ranges::find_if(trays_, [&](const HeadlessTray* tray) { return tray->id() == id; });
    return found == trays_.end() ? nullptr : *found;
}

std::vector<HeadlessTray*> HeadlessBackend::trays() const {
    std::lock_guard lock(mutex_);
    return trays_;
}

void HeadlessBackend::forget_tray(const HeadlessTray* tray) {
    std::lock_guard lock(mutex_);
    // Removes every entry equal to this pointer.
    std::erase(trays_, tray);
}

void HeadlessBackend::forget(const std::string& label) {
    std::lock_guard lock(mutex_);
    windows_.erase(label);
}

void HeadlessBackend::attach(BackendListener& listener) {
    std::lock_guard lock(mutex_);
    // Unlike run(), this leaves main_thread_ untouched, so it stays the constructing thread.
    listener_ = &listener;
}

// The lock is taken once per task and released while the task runs, so work queued by a running
// task is picked up in the same call. The exit code is not consulted.
std::size_t HeadlessBackend::pump() {
    std::size_t ran = 0;
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty()) {
                return ran;
            }
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        task();
        ++ran;
    }
}

bool HeadlessBackend::pump_until(const std::function<bool()>& done,
                                 std::chrono::milliseconds timeout) {
    // Each round pumps, checks done, then waits; done is therefore checked once more after the
    // deadline has passed before false is returned.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        pump();
        if (done()) {
            return true;
        }
        std::unique_lock lock(mutex_);
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        // Woken early by dispatch from worker threads; the 5 ms cap also lets done be rechecked
        // when it changes without anything being queued.
        wake_.wait_for(lock, std::chrono::milliseconds(5), [this] { return !queue_.empty(); });
    }
}

void HeadlessBackend::fail(Operation op, bool on) {
    std::lock_guard lock(mutex_);
    // Turning a failure on or off a second time has no further effect.
    if (on) {
        failing_.insert(op);
    } else {
        failing_.erase(op);
    }
}

bool HeadlessBackend::failing(Operation op) const {
    std::lock_guard lock(mutex_);
    return failing_.contains(op);
}

HeadlessWindow* HeadlessBackend::window(const std::string& label) const {
    std::lock_guard lock(mutex_);
    const auto found = windows_.find(label);
    return found == windows_.end() ? nullptr : found->second;
}

std::optional<int> HeadlessBackend::exit_code() const {
    std::lock_guard lock(mutex_);
    return exit_code_;
}

void HeadlessBackend::request_close(const std::string& label) {
    send_window_event(label, window_event::CloseRequested{});
}

void HeadlessBackend::send_window_event(const std::string& label, WindowEvent event) {
    BackendListener* listener = nullptr;
    {
        // The listener pointer is read under the lock and called without it, so the listener can
        // call back into the backend.
        std::lock_guard lock(mutex_);
        listener = listener_;
    }
    if (listener != nullptr) {
        listener->on_window_event(label, event);
    }
}

void HeadlessBackend::navigate(const std::string& label, std::string url) {
    BackendListener* listener = nullptr;
    {
        std::lock_guard lock(mutex_);
        const auto found = windows_.find(label);
        // An unknown label is ignored and the listener hears nothing.
        if (found == windows_.end()) {
            return;
        }
        found->second->page_url = std::move(url);
        listener = listener_;
    }
    if (listener != nullptr) {
        listener->on_page_navigated(label);
    }
}

std::future<PageReply> HeadlessBackend::invoke(const std::string& window_label, std::string command,
                                               std::string args_json) {
    // The shared_ptr makes the reply callback copyable and keeps the promise alive until the core
    // answers. With no listener, the promise is destroyed unanswered and the future reports a
    // broken promise.
    auto promise = std::make_shared<std::promise<PageReply>>();
    auto reply = promise->get_future();
    // Stays empty when no window has that label.
    std::string page_url;
    if (const HeadlessWindow* window = this->window(window_label)) {
        page_url = window->page_url;
    }
    // The window's single webview shares the window's label.
    PageMessage message{
        .window_label = window_label,
        .webview_label = window_label,
        .page_url = std::move(page_url),
        .command = std::move(command),
        .args_json = std::move(args_json),
        .reply = [promise](PageReply answer) { promise->set_value(std::move(answer)); },
    };
    BackendListener* listener = nullptr;
    {
        std::lock_guard lock(mutex_);
        listener = listener_;
    }
    if (listener != nullptr) {
        listener->on_page_message(std::move(message));
    }
    return reply;
}

}  // namespace weft::headless
