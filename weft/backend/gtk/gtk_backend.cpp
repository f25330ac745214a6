/*
 * Runs GTK's main loop for the core and lets any thread hand work to it. GTK is initialised once
 * per process by start_gtk(), and the thread that does it is recorded as the main thread.
 * dispatch() appends tasks to queue_ under mutex_ and schedules one idle source that runs the
 * whole batch on the loop; request_exit() quits through that same queue. After gtk_main returns,
 * run() closes the queue and runs the tasks left in it. Every window shares the default WebKit
 * context, which is prepared on first use with the trusted certificates and the asset scheme.
 */
#include "weft/backend/gtk/gtk_backend.hpp"

#include <algorithm>
#include <mutex>
#include <utility>

#include "weft/backend/gtk/asset_scheme.hpp"
#include "weft/backend/gtk/gtk_native_window.hpp"
#include "weft/backend/gtk/gtk_tray.hpp"
#include "weft/bridge/local_assets.hpp"

namespace weft::gtk {

namespace {

struct GtkStart {
    std::thread::id thread;
    bool display_open = false;
};

// GTK can be initialised once per process; the thread that does it owns the main loop.
const GtkStart& start_gtk() {
    // A function-local static is initialised exactly once, even if several threads race here.
    // gtk_init_check returns false when no display can be opened, and the backend is still built
    // with display_open false.
    static const GtkStart start = [] {
        GtkStart done;
        done.thread = std::this_thread::get_id();
        done.display_open = gtk_init_check(nullptr, nullptr) != FALSE;
        return done;
    }();
    return start;
}

}  // namespace

GtkBackend::GtkBackend() {
    const GtkStart& start = start_gtk();
    main_thread_ = start.thread;
    display_open_ = start.display_open;
}

GtkBackend::~GtkBackend() {
    std::lock_guard lock(mutex_);
    // The pending idle source holds this object as its user data, so it must not outlive the
    // backend.
    if (wake_source_ != 0) {
        g_source_remove(wake_source_);
        wake_source_ = 0;
    }
}

int GtkBackend::run(BackendListener& listener, std::function<void()> on_ready) {
    listener_ = &listener;
    // on_ready runs from the loop, so that what it starts (windows, the setup step) already
    // has a running loop to dispatch to.
    auto* ready = new std::function<void()>(std::move(on_ready));
    // The destroy notify deletes the heap copy of on_ready once the source has been removed.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        ready, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    // Blocks until a queued gtk_main_quit, from request_exit(), stops the loop.
    gtk_main();

    std::deque<std::function<void()>> left;
    int code = 0;
    {
        std::lock_guard lock(mutex_);
        // From here on, dispatch() and request_exit() return false.
        loop_ended_ = true;
        if (wake_source_ != 0) {
            g_source_remove(wake_source_);
            wake_source_ = 0;
        }
        left.swap(queue_);
        code = exit_code_;
    }
    // A task whose dispatch succeeded still runs: its caller may be waiting for it.
    for (auto& task : left) {
        // Run outside the lock, so a task that calls dispatch() is refused rather than
        // deadlocking.
        task();
    }
    listener_ = nullptr;
    return code;
}

bool GtkBackend::is_main_thread() const {
    return std::this_thread::get_id() == main_thread_;
}

bool GtkBackend::dispatch(std::function<void()> task) {
    std::lock_guard lock(mutex_);
    if (loop_ended_) {
        return false;
    }
    queue_.push_back(std::move(task));
    // One wake-up source for a whole burst of tasks.
    if (wake_source_ == 0) {
        // Only the first task of a burst creates a source; run_queued() resets wake_source_ so
        // that the next burst creates a new one.
        wake_source_ = g_idle_add_full(G_PRIORITY_DEFAULT, &GtkBackend::run_queued, this, nullptr);
    }
    return true;
}

void GtkBackend::stop_dispatch() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(mutex_);
        // Unlike the end of run(), this drops queued tasks without running them.
        loop_ended_ = true;
        if (wake_source_ != 0) {
            g_source_remove(wake_source_);
            wake_source_ = 0;
        }
        dropped.swap(queue_);
    }
    // Dropped outside the lock: a task's destructor may release a waiter that dispatches.
}

gboolean GtkBackend::run_queued(gpointer self) {
    auto* backend = static_cast<GtkBackend*>(self);
    std::deque<std::function<void()>> tasks;
    {
        std::lock_guard lock(backend->mutex_);
        // The batch is taken under the lock and run outside it, so a task may dispatch more work,
        // which lands in a fresh queue with a new source.
        tasks.swap(backend->queue_);
        backend->wake_source_ = 0;
    }
    for (auto& task : tasks) {
        task();
    }
    return G_SOURCE_REMOVE;
}

bool GtkBackend::request_exit(int code) {
    {
        std::lock_guard lock(mutex_);
        if (loop_ended_) {
            return false;
        }
        // A later call before the loop ends replaces the code: request_exit(1) followed by
        // request_exit(2) makes run() return 2.
        exit_code_ = code;
        // Only the first request queues gtk_main_quit.
        if (quit_requested_) {
            return true;
        }
        quit_requested_ = true;
    }
    return dispatch([] { gtk_main_quit(); });
}

Result<void> GtkBackend::prepare_web_context(const WebviewSetup& webview) {
    // Only the first successful call's setup takes effect; the certificates, host and assets of
    // later windows are ignored.
    if (web_context_ != nullptr) {
        return {};
    }
    WebKitWebContext* context = webkit_web_context_get_default();
    for (const auto& file : webview.trusted_certificate_files) {
        GErrorOut error;
        GObjectPtr<GTlsCertificate> certificate(
            g_tls_certificate_new_from_file(file.c_str(), error.out()));
        if (!certificate) {
            // On failure web_context_ stays null, so the next window tries again; certificates
            // already allowed stay allowed.
            return fail("cannot load the trusted certificate " + file + ": " + error.message());
        }
        webkit_web_context_allow_tls_certificate_for_host(context, certificate.get(),
                                                          webview.trusted_host.c_str());
    }
    // The backend keeps only the pointer, so the Assets must outlive every request on the scheme.
    assets_ = webview.assets;
    register_asset_scheme(context, assets_);
    web_context_ = context;
    return {};
}

Result<std::unique_ptr<NativeWindow>> GtkBackend::create_window(const WindowSettings& settings,
                                                                const WebviewSetup& webview) {
    if (!display_open_) {
        return fail("cannot open the display");
    }
    if (auto prepared = prepare_web_context(webview); !prepared) {
        return std::unexpected(prepared.error());
    }
    auto window = GtkNativeWindow::create(*this, web_context_, settings, webview);
    if (!window) {
        return std::unexpected(window.error());
    }
    return std::unique_ptr<NativeWindow>(std::move(*window));
}

Result<std::unique_ptr<NativeTray>> GtkBackend::create_tray(TrayIconAttributes attributes,
                                                            TrayEventSink sink) {
    // Without a display there is still a session bus to offer the item on.
    return std::unique_ptr<NativeTray>(
        std::make_unique<GtkTray>(std::move(attributes), std::move(sink)));
}

}  // namespace weft::gtk
