#include "weft/backend/gtk/gtk_native_window.hpp"

#include <cmath>
#include <utility>

#include "weft/backend/gtk/gtk_backend.hpp"
#include "weft/backend/start_uri.hpp"
#include "weft/bridge/bridge_script.hpp"
#include "weft/bridge/local_assets.hpp"
#include "weft/bridge/page_message_codec.hpp"
#include "weft/url/url.hpp"

namespace weft::gtk {

namespace {

// What a page that is not the top frame's bridge gets back: nothing that tells it why.
constexpr const char* kRefused = "invalid message";

int logical(double value) {
    return static_cast<int>(std::lround(value));
}

// One page command's way back to the page. The WebKit objects in it are used and released
// on the main thread only. The core's reply channel sends at most once, so nothing here
// guards against a second answer.
struct PendingReply {
    ScriptReplyPtr reply;
    GObjectPtr<JSCContext> context;
};

void send_reply(PendingReply& pending, const PageReply& answer) {
    const std::string text = encode_page_reply(answer.ok, answer.json);
    {
        GObjectPtr<JSCValue> value(jsc_value_new_string(pending.context.get(), text.c_str()));
        webkit_script_message_reply_return_value(pending.reply.get(), value.get());
    }
    pending.reply.reset();
    pending.context.reset();
}

}  // namespace

Result<std::unique_ptr<GtkNativeWindow>> GtkNativeWindow::create(GtkBackend& backend,
                                                                 WebKitWebContext* context,
                                                                 const WindowSettings& settings,
                                                                 const WebviewSetup& webview) {
    std::unique_ptr<GtkNativeWindow> window(
        new GtkNativeWindow(backend, settings, webview.ipc_key));
    window->build(context, settings, webview);
    return window;
}

GtkNativeWindow::GtkNativeWindow(GtkBackend& backend, const WindowSettings& settings,
                                 std::string ipc_key)
    : backend_(backend), label_(settings.label), ipc_key_(std::move(ipc_key)) {}

void GtkNativeWindow::build(WebKitWebContext* context, const WindowSettings& settings,
                            const WebviewSetup& webview) {
    window_ = ref_object(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    GtkWindow* window = GTK_WINDOW(window_.get());
    gtk_window_set_title(window, settings.title.c_str());
    gtk_window_set_decorated(window, settings.decorations ? TRUE : FALSE);
    gtk_window_set_resizable(window, settings.resizable ? TRUE : FALSE);
    gtk_window_set_default_size(window, logical(settings.width), logical(settings.height));
    if (settings.minWidth || settings.minHeight) {
        GdkGeometry geometry{};
        geometry.min_width = settings.minWidth ? logical(*settings.minWidth) : 0;
        geometry.min_height = settings.minHeight ? logical(*settings.minHeight) : 0;
        gtk_window_set_geometry_hints(window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
    }
    if (settings.center) {
        gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    }

    content_.reset(webkit_user_content_manager_new());
    {
        UserScriptPtr bridge(webkit_user_script_new(
            webview.bridge_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
            WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
        webkit_user_content_manager_add_script(content_.get(), bridge.get());
    }
    const std::string handler(kBridgeHandlerName);
    webkit_user_content_manager_register_script_message_handler_with_reply(
        content_.get(), handler.c_str(), nullptr);
    connections_.push_back(
        connect_signal(content_.get(), ("script-message-with-reply-received::" + handler).c_str(),
                       &GtkNativeWindow::on_script_message, this));

    webview_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "user-content-manager", content_.get(), nullptr));
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(webview_));
    connections_.push_back(
        connect_signal(webview_, "load-changed", &GtkNativeWindow::on_load_changed, this));
    connections_.push_back(
        connect_signal(webview_, "notify::uri", &GtkNativeWindow::on_uri_changed, this));
    connections_.push_back(connect_signal(webview_, "web-process-terminated",
                                          &GtkNativeWindow::on_web_process_terminated, this));

    connections_.push_back(
        connect_signal(window, "delete-event", &GtkNativeWindow::on_delete, this));
    connections_.push_back(connect_signal(window, "destroy", &GtkNativeWindow::on_destroy, this));
    connections_.push_back(
        connect_signal(window, "configure-event", &GtkNativeWindow::on_configure, this));
    connections_.push_back(
        connect_signal(window, "window-state-event", &GtkNativeWindow::on_window_state, this));
    connections_.push_back(
        connect_signal(window, "focus-in-event", &GtkNativeWindow::on_focus_in, this));
    connections_.push_back(
        connect_signal(window, "focus-out-event", &GtkNativeWindow::on_focus_out, this));
    connections_.push_back(
        connect_signal(window, "notify::scale-factor", &GtkNativeWindow::on_scale_factor, this));
    scale_ = gtk_widget_get_scale_factor(window_.get());

    gtk_widget_show(GTK_WIDGET(webview_));
    gtk_widget_grab_focus(GTK_WIDGET(webview_));
    webkit_web_view_load_uri(webview_, start_uri(settings, kLocalAssetOrigin).c_str());

    if (settings.maximized) {
        gtk_window_maximize(window);
    }
    if (settings.visible) {
        if (settings.focus) {
            gtk_window_present(window);
        } else {
            gtk_window_set_focus_on_map(window, FALSE);
            gtk_widget_show(window_.get());
        }
    }
}

GtkNativeWindow::~GtkNativeWindow() {
    // No event of a window being taken down reaches the core: it is the one doing it.
    connections_.clear();
    if (resized_idle_ != 0) {
        g_source_remove(resized_idle_);
    }
    if (!destroyed_ && window_) {
        gtk_widget_destroy(window_.get());
    }
}

Result<void> GtkNativeWindow::alive() const {
    if (destroyed_) {
        return fail("the window `" + label_ + "` has been destroyed");
    }
    return {};
}

Result<void> GtkNativeWindow::show() {
    if (auto ok = alive(); !ok) {
        return ok;
    }
    gtk_widget_show(window_.get());
    return {};
}

Result<void> GtkNativeWindow::hide() {
    if (auto ok = alive(); !ok) {
        return ok;
    }
    gtk_widget_hide(window_.get());
    return {};
}

Result<void> GtkNativeWindow::minimize() {
    if (auto ok = alive(); !ok) {
        return ok;
    }
    gtk_window_iconify(GTK_WINDOW(window_.get()));
    return {};
}

Result<void> GtkNativeWindow::unminimize() {
    if (auto ok = alive(); !ok) {
        return ok;
    }
    gtk_window_deiconify(GTK_WINDOW(window_.get()));
    return {};
}

Result<void> GtkNativeWindow::maximize() {
    if (auto ok = alive(); !ok) {
        return ok;
    }
    gtk_window_maximize(GTK_WINDOW(window_.get()));
    return {};
}

Result<void> GtkNativeWindow::unmaximize() {
    if (auto ok = alive(); !ok) {
        return ok;
    }
    gtk_window_unmaximize(GTK_WINDOW(window_.get()));
    return {};
}

Result<void> GtkNativeWindow::set_focus() {
    if (auto ok = alive(); !ok) {
        return ok;
    }
    gtk_window_present(GTK_WINDOW(window_.get()));
    return {};
}

Result<bool> GtkNativeWindow::is_maximized() const {
    if (auto ok = alive(); !ok) {
        return std::unexpected(ok.error());
    }
    return maximized_;
}

Result<bool> GtkNativeWindow::is_minimized() const {
    if (auto ok = alive(); !ok) {
        return std::unexpected(ok.error());
    }
    return minimized_;
}

Result<bool> GtkNativeWindow::is_visible() const {
    if (auto ok = alive(); !ok) {
        return std::unexpected(ok.error());
    }
    return gtk_widget_get_visible(window_.get()) != FALSE;
}

Result<bool> GtkNativeWindow::is_focused() const {
    if (auto ok = alive(); !ok) {
        return std::unexpected(ok.error());
    }
    return gtk_window_is_active(GTK_WINDOW(window_.get())) != FALSE;
}

Result<void> GtkNativeWindow::eval(std::string script) {
    if (auto ok = alive(); !ok) {
        return ok;
    }
    webkit_web_view_evaluate_javascript(webview_, script.data(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
    return {};
}

void GtkNativeWindow::send(WindowEvent event) {
    if (BackendListener* listener = backend_.listener()) {
        // The listener may destroy this window: hand it a label of its own.
        const std::string label = label_;
        listener->on_window_event(label, event);
    }
}

std::uint32_t GtkNativeWindow::physical(int value) const {
    const int scaled = value * scale_;
    return scaled < 0 ? 0U : static_cast<std::uint32_t>(scaled);
}

// A change of size and a change of maximized state come as separate X events, in an order
// that depends on the window manager. Reporting once both have been taken in (at idle
// priority, after every pending event) means a listener that asks whether the window is
// maximized gets the state that goes with the new size.
void GtkNativeWindow::schedule_resized() {
    if (resized_idle_ == 0) {
        resized_idle_ = g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, &GtkNativeWindow::on_resized_idle,
                                        this, nullptr);
    }
}

gboolean GtkNativeWindow::on_resized_idle(gpointer self) {
    auto* window = static_cast<GtkNativeWindow*>(self);
    window->resized_idle_ = 0;
    const bool changed = window->size_.width != window->reported_size_.width ||
                         window->size_.height != window->reported_size_.height ||
                         window->maximized_ != window->reported_maximized_;
    if (changed) {
        window->reported_size_ = window->size_;
        window->reported_maximized_ = window->maximized_;
        window->send(window_event::Resized{window->size_});
    }
    return G_SOURCE_REMOVE;
}

gboolean GtkNativeWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
    // The core decides: when nobody keeps the window it destroys this object, so nothing
    // here may touch it afterwards.
    static_cast<GtkNativeWindow*>(self)->send(window_event::CloseRequested{});
    return TRUE;
}

void GtkNativeWindow::on_destroy(GtkWidget*, gpointer self) {
    auto* window = static_cast<GtkNativeWindow*>(self);
    window->destroyed_ = true;
    window->send(window_event::Destroyed{});
}

gboolean GtkNativeWindow::on_configure(GtkWidget*, GdkEventConfigure* event, gpointer self) {
    auto* window = static_cast<GtkNativeWindow*>(self);
    const PhysicalSize size{window->physical(event->width), window->physical(event->height)};
    const PhysicalPosition position{event->x * window->scale_, event->y * window->scale_};
    const bool first = !window->have_geometry_;
    window->have_geometry_ = true;
    if (first || position.x != window->position_.x || position.y != window->position_.y) {
        window->position_ = position;
        if (!first) {
            window->send(window_event::Moved{position});
        }
    }
    if (first) {
        // The size the window was created with is not a resize.
        window->size_ = size;
        window->reported_size_ = size;
        window->reported_maximized_ = window->maximized_;
    } else if (size.width != window->size_.width || size.height != window->size_.height) {
        window->size_ = size;
        window->schedule_resized();
    }
    return FALSE;
}

gboolean GtkNativeWindow::on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer self) {
    auto* window = static_cast<GtkNativeWindow*>(self);
    const auto state = event->new_window_state;
    window->minimized_ = (state & GDK_WINDOW_STATE_ICONIFIED) != 0;
    const bool maximized = (state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    if (maximized != window->maximized_) {
        window->maximized_ = maximized;
        window->schedule_resized();
    }
    return FALSE;
}

gboolean GtkNativeWindow::on_focus_in(GtkWidget*, GdkEventFocus*, gpointer self) {
    static_cast<GtkNativeWindow*>(self)->send(window_event::Focused{true});
    return FALSE;
}

gboolean GtkNativeWindow::on_focus_out(GtkWidget*, GdkEventFocus*, gpointer self) {
    static_cast<GtkNativeWindow*>(self)->send(window_event::Focused{false});
    return FALSE;
}

void GtkNativeWindow::on_scale_factor(GObject*, GParamSpec*, gpointer self) {
    auto* window = static_cast<GtkNativeWindow*>(self);
    const int scale = gtk_widget_get_scale_factor(window->window_.get());
    if (scale == window->scale_ || scale <= 0) {
        return;
    }
    // Sizes are kept in physical pixels: rescale them from the old factor.
    const auto rescale = [&](std::uint32_t value) {
        return static_cast<std::uint32_t>(value / static_cast<std::uint32_t>(window->scale_) *
                                          static_cast<std::uint32_t>(scale));
    };
    window->size_ = {rescale(window->size_.width), rescale(window->size_.height)};
    window->reported_size_ = window->size_;
    window->scale_ = scale;
    window->send(window_event::ScaleFactorChanged{static_cast<double>(scale), window->size_});
}

gboolean GtkNativeWindow::on_script_message(WebKitUserContentManager*, JSCValue* value,
                                            WebKitScriptMessageReply* reply, gpointer self) {
    static_cast<GtkNativeWindow*>(self)->handle_script_message(value, reply);
    return TRUE;
}

void GtkNativeWindow::handle_script_message(JSCValue* value, WebKitScriptMessageReply* reply) {
    BackendListener* listener = backend_.listener();
    if (listener == nullptr || !jsc_value_is_string(value)) {
        webkit_script_message_reply_return_error_message(reply, kRefused);
        return;
    }
    GBytesPtr bytes(jsc_value_to_string_as_bytes(value));
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
    const auto decoded = decode_page_message(
        data == nullptr ? std::string_view() : std::string_view(data, size), ipc_key_);
    if (!decoded) {
        // A frame without the key (a subframe, or a script that found the handler): it
        // learns nothing, and nothing runs.
        webkit_script_message_reply_return_error_message(reply, kRefused);
        return;
    }

    auto pending = std::make_shared<PendingReply>();
    pending->reply.reset(webkit_script_message_reply_ref(reply));
    pending->context = ref_object(jsc_value_get_context(value));
    GtkBackend* backend = &backend_;

    PageMessage message{
        .window_label = label_,
        .webview_label = label_,
        .page_url = committed_uri_,
        .command = std::string(decoded->command),
        .args_json = std::string(decoded->args_json),
        .reply =
            [pending, backend](PageReply answer) {
                // Synchronous commands answer on the main thread: straight back to the page.
                if (!backend->run_on_main_thread(
                        [pending, answer = std::move(answer)] { send_reply(*pending, answer); })) {
                    // The loop has ended and the page with it; WebKit objects must not be
                    // released off the main thread, so they are left to the process exit.
                    (void)pending->reply.release();
                    (void)pending->context.release();
                }
            },
    };
    listener->on_page_message(std::move(message));
}

void GtkNativeWindow::page_navigated() {
    if (BackendListener* listener = backend_.listener()) {
        const std::string label = label_;
        listener->on_page_navigated(label);
    }
}

void GtkNativeWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    // Only once the new document has replaced the old one: a navigation that is started and
    // then abandoned (a download, a 204) leaves the old page and its listeners in place.
    if (event == WEBKIT_LOAD_COMMITTED) {
        auto* window = static_cast<GtkNativeWindow*>(self);
        const gchar* uri = webkit_web_view_get_uri(window->webview_);
        window->committed_uri_ = uri == nullptr ? std::string() : std::string(uri);
        window->page_navigated();
    }
}

void GtkNativeWindow::on_uri_changed(GObject*, GParamSpec*, gpointer self) {
    // pushState and fragment changes move the document's URL without a load; they cannot
    // change its origin. A different origin here is a load in progress: not the caller yet.
    auto* window = static_cast<GtkNativeWindow*>(self);
    const gchar* uri = webkit_web_view_get_uri(window->webview_);
    if (uri == nullptr || window->committed_uri_.empty()) {
        return;
    }
    const auto now = Url::parse(uri);
    const auto committed = Url::parse(window->committed_uri_);
    if (now && committed && now->origin() == committed->origin() && now->origin() != "null") {
        window->committed_uri_ = uri;
    }
}

void GtkNativeWindow::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason,
                                                gpointer self) {
    // The document is gone with its process; whatever loads next starts without listeners.
    auto* window = static_cast<GtkNativeWindow*>(self);
    window->committed_uri_.clear();
    window->page_navigated();
}

}  // namespace weft::gtk
