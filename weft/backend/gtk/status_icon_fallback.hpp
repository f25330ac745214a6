#pragma once

// The tray icon on desktops whose panel has an XEmbed system tray but no StatusNotifierWatcher:
// a GtkStatusIcon with the same picture, tooltip, clicks and menu. Main thread.

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "weft/backend/gtk/gtk_utils.hpp"
#include "weft/backend/native_tray.hpp"
#include "weft/tray/tray_icon_attributes.hpp"

namespace weft::gtk {

// Whether the default display is an X display with an XEmbed system tray on its default
// screen (an owner of the _NET_SYSTEM_TRAY_S<n> selection).
bool has_xembed_tray();

class StatusIconFallback {
  public:
    StatusIconFallback(const TrayIconAttributes& attributes, TrayEventSink sink);
    StatusIconFallback(const StatusIconFallback&) = delete;
    StatusIconFallback& operator=(const StatusIconFallback&) = delete;
    ~StatusIconFallback();

    void set_visible(bool visible);

  private:
    static gboolean on_press(GtkStatusIcon* icon, GdkEventButton* event, gpointer self);
    static gboolean on_release(GtkStatusIcon* icon, GdkEventButton* event, gpointer self);
    static void on_item_activate(GtkMenuItem* item, gpointer self);

    void deliver(TrayIconEventKind kind, const GdkEventButton* event, MouseButtonState state);

    std::string id_;
    bool menu_on_left_click_ = true;
    TrayEventSink sink_;
    GObjectPtr<GtkStatusIcon> icon_;
    // Floating references sunk and held here; destroyed with the fallback.
    GtkWidget* menu_ = nullptr;
    std::vector<std::string> item_ids_;
    std::vector<SignalConnection> connections_;
};

}  // namespace weft::gtk
