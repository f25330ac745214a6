#pragma once

// The desktop backend on GTK 3 and WebKit2GTK 4.1. The thread that first creates a GtkBackend
// initialises GTK and is the main thread from then on; run() must be called there.
// Windows it creates refer to it and must be destroyed before it.

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "weft/backend/backend.hpp"
#include "weft/backend/gtk/gtk_utils.hpp"

namespace weft::gtk {

class GtkBackend final : public Backend {
  public:
    GtkBackend();
    GtkBackend(const GtkBackend&) = delete;
    GtkBackend& operator=(const GtkBackend&) = delete;
    ~GtkBackend() override;

    int run(BackendListener& listener, std::function<void()> on_ready) override;
    [[nodiscard]] bool is_main_thread() const override;
    bool dispatch(std::function<void()> task) override;
    void stop_dispatch() override;
    bool request_exit(int code) override;
    Result<std::unique_ptr<NativeWindow>> create_window(const WindowSettings& settings,
                                                        const WebviewSetup& webview) override;
    Result<std::unique_ptr<NativeTray>> create_tray(TrayIconAttributes attributes,
                                                    TrayEventSink sink) override;

    // The core, while run() is running; null before and after. Main thread.
    [[nodiscard]] BackendListener* listener() const noexcept { return listener_; }

  private:
    // Registers the local asset scheme and the trusted test certificates, once. Main thread.
    Result<void> prepare_web_context(const WebviewSetup& webview);
    static gboolean run_queued(gpointer self);

    std::thread::id main_thread_;
    bool display_open_ = false;
    BackendListener* listener_ = nullptr;

    WebKitWebContext* web_context_ = nullptr;
    const Assets* assets_ = nullptr;

    std::mutex mutex_;
    std::deque<std::function<void()>> queue_;
    guint wake_source_ = 0;
    bool loop_ended_ = false;
    bool quit_requested_ = false;
    int exit_code_ = 0;
};

}  // namespace weft::gtk
