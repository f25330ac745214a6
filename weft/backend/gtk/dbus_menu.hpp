#pragma once

// A menu exported on the session bus as com.canonical.dbusmenu, the form in which panels that
// host StatusNotifierItems read and show an item's menu. The menu never changes once built:
// its layout has one revision. Entries get the ids 1, 2, … in order; 0 is the root. Main
// thread.

#include <gio/gio.h>

#include <functional>
#include <string>
#include <vector>

#include "weft/core/error.hpp"
#include "weft/tray/menu.hpp"
#include "weft/tray/menu_event.hpp"

namespace weft::gtk {

class DbusMenu {
  public:
    DbusMenu(Menu menu, std::function<void(const MenuEvent&)> on_choice);
    DbusMenu(const DbusMenu&) = delete;
    DbusMenu& operator=(const DbusMenu&) = delete;
    ~DbusMenu();

    // Exports the menu at `path` on `connection` (once); the item's Menu property names it.
    Result<void> export_on(GDBusConnection* connection, const char* path);
    void unexport();

    // The reply to one method call, or null with `error` set: what the bus hands the exported
    // object, callable without a bus. `parameters` has the method's in-signature. A choice it
    // reports waits for deliver_choices(), so that the caller's reply goes out first.
    GVariant* call(const gchar* method, GVariant* parameters, GError** error);
    void deliver_choices();
    void after_reply() { deliver_choices(); }
    GVariant* property(const gchar* name) const;

  private:
    [[nodiscard]] bool exists(gint32 id) const;
    // The properties of entry `id`, limited to `names` when that is not empty.
    GVariant* properties(gint32 id, GVariant* names) const;
    GVariant* layout(gint32 id, gint32 depth, GVariant* names) const;
    // A "clicked" on an enabled text item queues its choice; false for an unknown id.
    bool event(gint32 id, const gchar* event_id);

    Menu menu_;
    std::function<void(const MenuEvent&)> on_choice_;
    std::vector<MenuEvent> chosen_;
    GDBusConnection* connection_ = nullptr;
    guint registration_ = 0;
};

}  // namespace weft::gtk
