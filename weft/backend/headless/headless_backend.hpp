#pragma once

// A backend without a display, for fast deterministic tests of everything above it. Windows
// are plain state; a window's page can send page commands; window operations can be made to
// fail on demand; the async run time sleeps on a virtual clock that tests advance; and the
// event loop is pumped by the test, whose thread is the main thread.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "weft/backend/backend.hpp"

namespace weft::headless {

// Every platform operation a test can make fail.
enum class Operation {
    CreateWindow,
    Show,
    Hide,
    Minimize,
    Unminimize,
    Maximize,
    Unmaximize,
    SetFocus,
    IsMaximized,
    IsMinimized,
    IsVisible,
    IsFocused,
    Eval,
    Dispatch,
    Exit,
    CreateMenuItem,
    CreateSeparator,
    CreateMenu,
    CreateTray,
};

class HeadlessBackend;
class HeadlessTray;

class HeadlessWindow final : public NativeWindow {
  public:
    HeadlessWindow(HeadlessBackend& backend, const WindowSettings& settings);
    HeadlessWindow(const HeadlessWindow&) = delete;
    HeadlessWindow& operator=(const HeadlessWindow&) = delete;
    ~HeadlessWindow() override;

    [[nodiscard]] const std::string& label() const override { return label_; }

    Result<void> show() override;
    Result<void> hide() override;
    Result<void> minimize() override;
    Result<void> unminimize() override;
    Result<void> maximize() override;
    Result<void> unmaximize() override;
    Result<void> set_focus() override;
    [[nodiscard]] Result<bool> is_maximized() const override;
    [[nodiscard]] Result<bool> is_minimized() const override;
    [[nodiscard]] Result<bool> is_visible() const override;
    [[nodiscard]] Result<bool> is_focused() const override;
    Result<void> eval(std::string script) override;

    // Observable state.
    bool visible = false;
    bool minimized = false;
    bool maximized = false;
    bool focused = false;
    PhysicalSize size;
    std::string title;
    bool decorations = true;
    bool centered = false;
    // Every operation asked of the window, failed ones included, in order ("show", …).
    std::vector<std::string> operations;
    // Every script run in the page.
    std::vector<std::string> scripts;
    // The URL the page has committed to: where the window's settings start it, until a test
    // navigates it elsewhere.
    std::string page_url;

  private:
    Result<void> record(Operation op, const char* name);
    void resized();

    HeadlessBackend& backend_;
    std::string label_;
};

class HeadlessBackend final : public Backend {
  public:
    HeadlessBackend();
    ~HeadlessBackend() override;

    // Backend
    int run(BackendListener& listener, std::function<void()> on_ready) override;
    [[nodiscard]] bool is_main_thread() const override;
    bool dispatch(std::function<void()> task) override;
    bool request_exit(int code) override;
    std::shared_ptr<Clock> make_clock() override { return clock_; }
    void stop_dispatch() override;
    Result<std::unique_ptr<NativeWindow>> create_window(const WindowSettings& settings,
                                                        const WebviewSetup& webview) override;
    Result<TextMenuItem> create_menu_item(TextMenuItem item) override;
    Result<PredefinedMenuItem> create_separator() override;
    Result<Menu> create_menu(std::vector<MenuEntry> entries) override;
    Result<std::unique_ptr<NativeTray>> create_tray(TrayIconAttributes attributes,
                                                    TrayEventSink sink) override;

    // --- for tests ---

    // Connects the core without running a loop: the test thread acts as the main thread and
    // calls pump() to run what was dispatched.
    void attach(BackendListener& listener);
    // Runs every queued main-thread task (and those they queue); returns how many ran.
    std::size_t pump();
    // Pumps until `done` holds or `timeout` passes (async tasks run on real worker threads).
    bool pump_until(const std::function<bool()>& done,
                    std::chrono::milliseconds timeout = std::chrono::seconds(5));

    void fail(Operation op, bool failing = true);
    [[nodiscard]] bool failing(Operation op) const;

    // The live window with that label, or null once the core has destroyed it.
    [[nodiscard]] HeadlessWindow* window(const std::string& label) const;
    // The live tray with that id, or null.
    [[nodiscard]] HeadlessTray* tray(const std::string& id) const;
    // Every live tray, in the order they were built.
    [[nodiscard]] std::vector<HeadlessTray*> trays() const;
    VirtualClock& clock() { return *clock_; }
    [[nodiscard]] std::optional<int> exit_code() const;

    // The user or the window manager acting on a window.
    void request_close(const std::string& label);
    void send_window_event(const std::string& label, WindowEvent event);

    // The window's webview commits to a new document at `url`; the old page's listeners end.
    void navigate(const std::string& label, std::string url);

    // The window's page sends a page command from the URL it has committed to; the reply
    // arrives through the future once the core answers (pump while waiting for asynchronous
    // commands). A window that does not exist sends from no URL.
    std::future<PageReply> invoke(const std::string& window_label, std::string command,
                                  std::string args_json = "{}");

  private:
    friend class HeadlessWindow;
    friend class HeadlessTray;
    void forget(const std::string& label);
    void forget_tray(const HeadlessTray* tray);

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    std::set<Operation> failing_;
    std::optional<int> exit_code_;
    // Set once the loop has returned or dispatch was stopped: queued work would never run.
    bool closed_ = false;
    std::thread::id main_thread_;
    BackendListener* listener_ = nullptr;
    std::shared_ptr<VirtualClock> clock_;
    std::map<std::string, HeadlessWindow*> windows_;
    std::vector<HeadlessTray*> trays_;
};

}  // namespace weft::headless
