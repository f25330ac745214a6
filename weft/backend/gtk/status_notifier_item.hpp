#pragma once

// A tray icon as a StatusNotifierItem (org.kde.StatusNotifierItem) on the session bus, with
// its menu as com.canonical.dbusmenu: the protocol of the panels that host such items. It owns
// the name org.kde.StatusNotifierItem-<pid>-<n>, exports the item at /StatusNotifierItem and
// the menu at /MenuBar, and registers with org.kde.StatusNotifierWatcher whenever a watcher is
// on the bus. Every bus call is asynchronous: a slow or absent bus never holds the main loop.
// Main thread.

#include <gio/gio.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "weft/backend/gtk/dbus_menu.hpp"
#include "weft/backend/native_tray.hpp"
#include "weft/tray/tray_icon_attributes.hpp"

namespace weft::gtk {

class StatusNotifierItem {
  public:
    // `on_watcher` hears whether a watcher is there to show the item: false once it is known
    // that none is (or that there is no session bus), true when one appears. It may be called
    // more than once either way.
    StatusNotifierItem(TrayIconAttributes attributes, TrayEventSink sink,
                       std::function<void(bool watched)> on_watcher);
    StatusNotifierItem(const StatusNotifierItem&) = delete;
    StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;
    ~StatusNotifierItem();

    // Connects to the session bus and goes on from there by itself.
    void start();

    // The method calls and properties of the item, callable without a bus. A click it
    // reports waits for deliver_clicks(), so that the caller's reply goes out first.
    GVariant* call(const gchar* method, GVariant* parameters, GError** error);
    void deliver_clicks();
    void after_reply() { deliver_clicks(); }
    GVariant* property(const gchar* name) const;

    // The icon in the protocol's form: ARGB32 in network byte order, per pixel.
    static std::string argb32_of(const TrayImage& image);

  private:
    static void on_bus(GObject* source, GAsyncResult* result, gpointer self);
    static void on_name_acquired(GDBusConnection* connection, const gchar* name, gpointer self);
    static void on_name_lost(GDBusConnection* connection, const gchar* name, gpointer self);
    static void on_watcher_appeared(GDBusConnection* connection, const gchar* name,
                                    const gchar* owner, gpointer self);
    static void on_watcher_vanished(GDBusConnection* connection, const gchar* name, gpointer self);
    static void on_registered(GObject* source, GAsyncResult* result, gpointer self);

    void connected(GDBusConnection* connection);
    // Registers with the watcher once both the watcher and our name are known.
    void register_with_watcher();
    void queue_click(gint32 x, gint32 y, MouseButton button);

    TrayIconAttributes attributes_;
    TrayEventSink sink_;
    std::function<void(bool)> on_watcher_;
    DbusMenu menu_;
    std::vector<TrayIconEvent> clicks_;
    std::string bus_name_;

    GCancellable* cancellable_ = nullptr;
    GDBusConnection* connection_ = nullptr;
    guint item_registration_ = 0;
    guint name_owner_ = 0;
    guint watcher_watch_ = 0;
    // Known once the name request has been answered; our unique name when it was refused.
    std::optional<std::string> service_;
    bool watcher_present_ = false;
};

}  // namespace weft::gtk
