#pragma once

// One top-level GTK window holding one WebKitWebView, with the page bridge installed in it.
// Created and destroyed on the main thread by the core through GtkBackend; the destructor
// destroys the native window. The window's webview shares the window's label.

#include <memory>
#include <string>
#include <vector>

#include "weft/backend/backend.hpp"
#include "weft/backend/gtk/gtk_utils.hpp"

namespace weft::gtk {

class GtkBackend;

class GtkNativeWindow final : public NativeWindow {
  public:
    static Result<std::unique_ptr<GtkNativeWindow>> create(GtkBackend& backend,
                                                           WebKitWebContext* context,
                                                           const WindowSettings& settings,
                                                           const WebviewSetup& webview);

    GtkNativeWindow(const GtkNativeWindow&) = delete;
    GtkNativeWindow& operator=(const GtkNativeWindow&) = delete;
    ~GtkNativeWindow() override;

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

  private:
    GtkNativeWindow(GtkBackend& backend, const WindowSettings& settings, std::string ipc_key);

    void build(WebKitWebContext* context, const WindowSettings& settings,
               const WebviewSetup& webview);
    [[nodiscard]] Result<void> alive() const;
    void send(WindowEvent event);
    void schedule_resized();
    [[nodiscard]] std::uint32_t physical(int logical) const;

    static gboolean on_delete(GtkWidget* widget, GdkEvent* event, gpointer self);
    static void on_destroy(GtkWidget* widget, gpointer self);
    static gboolean on_configure(GtkWidget* widget, GdkEventConfigure* event, gpointer self);
    static gboolean on_window_state(GtkWidget* widget, GdkEventWindowState* event, gpointer self);
    static gboolean on_focus_in(GtkWidget* widget, GdkEventFocus* event, gpointer self);
    static gboolean on_focus_out(GtkWidget* widget, GdkEventFocus* event, gpointer self);
    static void on_scale_factor(GObject* object, GParamSpec* pspec, gpointer self);
    static gboolean on_resized_idle(gpointer self);
    static gboolean on_script_message(WebKitUserContentManager* manager, JSCValue* value,
                                      WebKitScriptMessageReply* reply, gpointer self);
    static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
    static void on_uri_changed(GObject* object, GParamSpec* pspec, gpointer self);
    static void on_web_process_terminated(WebKitWebView* view,
                                          WebKitWebProcessTerminationReason reason, gpointer self);

    void handle_script_message(JSCValue* value, WebKitScriptMessageReply* reply);
    void page_navigated();

    GtkBackend& backend_;
    std::string label_;
    std::string ipc_key_;
    // The URL of the document the webview has committed to (updated by same-origin
    // same-document navigations). The access check uses it, never the active URI, which
    // already names the target of a load that has not replaced the calling page yet.
    std::string committed_uri_;

    // Our own references: the widgets stay valid until the destructor, even once destroyed.
    GObjectPtr<GtkWidget> window_;
    GObjectPtr<WebKitUserContentManager> content_;
    WebKitWebView* webview_ = nullptr;  // a child of window_
    std::vector<SignalConnection> connections_;
    bool destroyed_ = false;

    // The last state the window manager reported.
    bool maximized_ = false;
    bool minimized_ = false;
    bool have_geometry_ = false;
    PhysicalSize size_;
    PhysicalPosition position_;
    int scale_ = 1;
    // What the last Resized carried.
    PhysicalSize reported_size_;
    bool reported_maximized_ = false;
    guint resized_idle_ = 0;
};

}  // namespace weft::gtk
