/*
 * Publishes one tray icon on the session bus as a StatusNotifierItem, driven by GIO callbacks once
 * start() is called. start() asks for the bus; on_bus hands the connection to connected(), which
 * exports the item and the menu, then requests a per-process bus name and watches for the watcher.
 * The name callbacks and the watcher callbacks each supply half of what register_with_watcher()
 * needs, so whichever arrives second sends RegisterStatusNotifierItem, and a watcher that
 * reappears is sent it again. call() and property() answer from attributes_, queueing clicks for
 * deliver_clicks(), and one cancellable ties every pending request to the object's lifetime.
 */
#include "weft/backend/gtk/status_notifier_item.hpp"

#include <unistd.h>

#include <atomic>
#include <string_view>
#include <utility>

#include "weft/backend/gtk/dbus_object_vtable.hpp"

namespace weft::gtk {

namespace {

constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kMenuPath = "/MenuBar";
constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";

// Introspection data for the item interface only; menu_ exports its own interface at kMenuPath.
constexpr const char* kIntrospection = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu">
      <arg type="i" name="x" direction="in"/>
      <arg type="i" name="y" direction="in"/>
    </method>
    <method name="Activate">
      <arg type="i" name="x" direction="in"/>
      <arg type="i" name="y" direction="in"/>
    </method>
    <method name="SecondaryActivate">
      <arg type="i" name="x" direction="in"/>
      <arg type="i" name="y" direction="in"/>
    </method>
    <method name="Scroll">
      <arg type="i" name="delta" direction="in"/>
      <arg type="s" name="orientation" direction="in"/>
    </method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus">
      <arg type="s" name="status"/>
    </signal>
  </interface>
</node>)xml";

GDBusInterfaceInfo* interface_info() {
    // Kept for the life of the process: the bus refers to it while the item is exported.
    static GDBusNodeInfo* const node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    // Parsed once, on first use; null when the XML fails to parse, otherwise the item interface
    // found in that node.
    return node == nullptr ? nullptr : g_dbus_node_info_lookup_interface(node, kItemInterface);
}

// Two items of one process own different names.
std::string next_bus_name() {
    // Process-wide and atomic, so no two items share a number: with pid 4242 the first name is
    // org.kde.StatusNotifierItem-4242-1 and the next ends in -2.
    static std::atomic<unsigned> next{1};
    return "org.kde.StatusNotifierItem-" + std::to_string(::getpid()) + "-" +
           std::to_string(next++);
}

// An empty a(iiay), which is how the protocol says there is no pixmap; returned as a floating
// reference.
GVariant* no_pixmaps() {
    return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0);
}

// Builds a single pixmap at the image's own size from the bytes argb32_of produces. The @ay
// conversion and the array constructor take over the floating child variants, so only the returned
// array needs an owner.
GVariant* pixmaps_of(const std::optional<TrayImage>& image) {
    if (!image) {
        return no_pixmaps();
    }
    const std::string argb = StatusNotifierItem::argb32_of(*image);
    // Element size 1; the bytes are copied into the variant, so argb may go out of scope
    // afterwards.
    GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1);
    GVariant* pixmap = g_variant_new("(ii@ay)", static_cast<gint32>(image->width),
                                     static_cast<gint32>(image->height), bytes);
    return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), &pixmap, 1);
}

// Tells a request aborted by the destructor's cancel apart from a real failure; a null error
// counts as not cancelled.
bool cancelled(const GError* error) {
    return error != nullptr && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
}

}  // namespace

// menu_ is built from attributes_ and sink_, which works only because those members are declared,
// and so initialized, before it. An item without a menu gets an empty one.
StatusNotifierItem::StatusNotifierItem(TrayIconAttributes attributes, TrayEventSink sink,
                                       std::function<void(bool)> on_watcher)
    : attributes_(std::move(attributes)),
      sink_(std::move(sink)),
      on_watcher_(std::move(on_watcher)),
      menu_(attributes_.menu.value_or(Menu{}), sink_.menu_event),
      bus_name_(next_bus_name()),
      cancellable_(g_cancellable_new()) {}

StatusNotifierItem::~StatusNotifierItem() {
    // Answers still on their way find the cancellable set and leave this object alone.
    g_cancellable_cancel(cancellable_);
    // The watch and the name go first, then the exported objects; the connection reference taken
    // in connected() is released last, after everything that uses it.
    if (watcher_watch_ != 0) {
        g_bus_unwatch_name(watcher_watch_);
    }
    if (name_owner_ != 0) {
        g_bus_unown_name(name_owner_);
    }
    menu_.unexport();
    if (item_registration_ != 0) {
        g_dbus_connection_unregister_object(connection_, item_registration_);
    }
    if (connection_ != nullptr) {
        g_object_unref(connection_);
    }
    g_object_unref(cancellable_);
}

// The answer arrives in on_bus with this as user data; destroying the item before then cancels the
// request.
void StatusNotifierItem::start() {
    g_bus_get(G_BUS_TYPE_SESSION, cancellable_, &StatusNotifierItem::on_bus, this);
}

void StatusNotifierItem::on_bus(GObject* /*source*/, GAsyncResult* result, gpointer self) {
    GError* error = nullptr;
    GDBusConnection* connection = g_bus_get_finish(result, &error);
    if (connection == nullptr) {
        // A cancelled request means the item is already destroyed, so self is dereferenced only
        // for other errors.
        const bool gone = cancelled(error);
        g_clear_error(&error);
        if (!gone) {
            // No session bus: nothing will ever host the item.
            auto* item = static_cast<StatusNotifierItem*>(self);
            if (item->on_watcher_) {
                item->on_watcher_(false);
            }
        }
        return;
    }
    // connected() takes over the reference returned by g_bus_get_finish.
    static_cast<StatusNotifierItem*>(self)->connected(connection);
}

// Both objects are exported before the name is requested. Any failure reports false and stops
// here, leaving no name owned and no watcher watched.
void StatusNotifierItem::connected(GDBusConnection* connection) {
    connection_ = connection;
    GError* error = nullptr;
    item_registration_ = g_dbus_connection_register_object(
        connection_, kItemPath, interface_info(), &DbusObjectVTable<StatusNotifierItem>::value,
        this, nullptr, &error);
    // The error text is not used; only a zero registration id signals failure.
    g_clear_error(&error);
    if (item_registration_ == 0 || !menu_.export_on(connection_, kMenuPath)) {
        if (on_watcher_) {
            on_watcher_(false);
        }
        return;
    }
    // DO_NOT_QUEUE makes a name that is already taken come back at once through on_name_lost
    // instead of waiting in line.
    name_owner_ = g_bus_own_name_on_connection(
        connection_, bus_name_.c_str(), G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE,
        &StatusNotifierItem::on_name_acquired, &StatusNotifierItem::on_name_lost, this, nullptr);
    // on_watcher_appeared fires right away if a watcher already owns the name, and again each time
    // one returns after vanishing.
    watcher_watch_ =
        g_bus_watch_name_on_connection(connection_, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                       &StatusNotifierItem::on_watcher_appeared,
                                       &StatusNotifierItem::on_watcher_vanished, this, nullptr);
}

void StatusNotifierItem::on_name_acquired(GDBusConnection* /*connection*/, const gchar* name,
                                          gpointer self) {
    auto* item = static_cast<StatusNotifierItem*>(self);
    item->service_ = name;
    item->register_with_watcher();
}

void StatusNotifierItem::on_name_lost(GDBusConnection* connection, const gchar* /*name*/,
                                      gpointer self) {
    auto* item = static_cast<StatusNotifierItem*>(self);
    // A null connection means the bus connection is gone. A set service_ means the name was
    // acquired earlier, and losing it later leaves the registration as it stands.
    if (connection == nullptr || item->service_) {
        return;
    }
    // Someone holds the name: watchers take the unique name with the usual path as well.
    item->service_ = g_dbus_connection_get_unique_name(connection);
    item->register_with_watcher();
}

void StatusNotifierItem::on_watcher_appeared(GDBusConnection* /*connection*/, const gchar* /*name*/,
                                             const gchar* /*owner*/, gpointer self) {
    auto* item = static_cast<StatusNotifierItem*>(self);
    item->watcher_present_ = true;
    // A newly appeared watcher is sent the registration again, using the same service_.
    item->register_with_watcher();
}

void StatusNotifierItem::on_watcher_vanished(GDBusConnection* /*connection*/, const gchar* /*name*/,
                                             gpointer self) {
    auto* item = static_cast<StatusNotifierItem*>(self);
    item->watcher_present_ = false;
    // The false is reported at once; on_watcher(true) follows only after a later watcher accepts a
    // registration.
    if (item->on_watcher_) {
        item->on_watcher_(false);
    }
}

void StatusNotifierItem::register_with_watcher() {
    // Example: the name is acquired before any watcher is seen, so this returns here; the
    // RegisterStatusNotifierItem call is then sent later from on_watcher_appeared.
    if (!watcher_present_ || !service_) {
        return;
    }
    // The service string is either the owned well-known name or, after a refusal, the unique name;
    // the floating (s) tuple is consumed by the call.
    g_dbus_connection_call(connection_, kWatcherName, kWatcherPath, kWatcherName,
                           "RegisterStatusNotifierItem", g_variant_new("(s)", service_->c_str()),
                           nullptr, G_DBUS_CALL_FLAGS_NONE, -1, cancellable_,
                           &StatusNotifierItem::on_registered, this);
}

void StatusNotifierItem::on_registered(GObject* source, GAsyncResult* result, gpointer self) {
    GError* error = nullptr;
    // A cancelled call also ends here with a null reply, so self is dereferenced only on success.
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (reply != nullptr) {
        g_variant_unref(reply);
        auto* item = static_cast<StatusNotifierItem*>(self);
        if (item->on_watcher_) {
            item->on_watcher_(true);
        }
        return;
    }
    // A refusal, or a watcher that went away meanwhile (its vanishing is reported by the
    // watch); nothing to do until another appears.
    g_clear_error(&error);
}

void StatusNotifierItem::queue_click(gint32 x, gint32 y, MouseButton button) {
    // Clicks are stored rather than delivered, so the handler runs only after the D-Bus reply has
    // gone out; position is the host's x and y, and rect stays empty.
    clicks_.push_back(TrayIconEvent{
        .kind = TrayIconEventKind::Click,
        .button = button,
        .state = MouseButtonState::Up,
        .position = {.x = x, .y = y},
        .rect = {},
        .id = attributes_.id,
    });
}

void StatusNotifierItem::deliver_clicks() {
    // Taken first, and the handler copied: a handler may end the program, or the tray with it.
    auto clicks = std::move(clicks_);
    // Puts the moved-from vector in a known empty state, so later clicks start a fresh batch.
    clicks_.clear();
    const auto on_event = sink_.icon_event;
    if (!on_event) {
        return;
    }
    for (const TrayIconEvent& click : clicks) {
        on_event(click);
    }
}

GVariant* StatusNotifierItem::call(const gchar* method, GVariant* parameters, GError** error) {
    const std::string_view name = method;
    // Every known method replies with an empty tuple; any other name gets UnknownMethod and a null
    // reply.
    if (name == "Activate" || name == "SecondaryActivate" || name == "ContextMenu") {
        gint32 x = 0;
        gint32 y = 0;
        g_variant_get(parameters, "(ii)", &x, &y);
        // The protocol reports clicks, not presses: each is the release of its button.
        if (name == "Activate") {
            queue_click(x, y, MouseButton::Left);
        } else if (name == "SecondaryActivate") {
            // The secondary action is reported as a middle-button click.
            queue_click(x, y, MouseButton::Middle);
        }
        // ContextMenu: the host opens the exported menu itself.
        return g_variant_new("()");
    }
    if (name == "Scroll") {
        // Scroll is accepted and ignored.
        return g_variant_new("()");
    }
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD, "no method %s", method);
    return nullptr;
}

// Returns null for names it does not know. Category, Status and WindowId are fixed, and every icon
// name is empty, so IconPixmap is the only picture the item offers.
GVariant* StatusNotifierItem::property(const gchar* name) const {
    const std::string_view wanted = name;
    if (wanted == "Category") {
        return g_variant_new_string("ApplicationStatus");
    }
    if (wanted == "Id") {
        return g_variant_new_string(attributes_.id.c_str());
    }
    if (wanted == "Title") {
        return g_variant_new_string(attributes_.title.value_or("").c_str());
    }
    if (wanted == "Status") {
        return g_variant_new_string("Active");
    }
    if (wanted == "WindowId") {
        return g_variant_new_int32(0);
    }
    if (wanted == "IconThemePath" || wanted == "IconName" || wanted == "OverlayIconName" ||
        wanted == "AttentionIconName" || wanted == "AttentionMovieName") {
        return g_variant_new_string("");
    }
    if (wanted == "IconPixmap") {
        return pixmaps_of(attributes_.image);
    }
    if (wanted == "OverlayIconPixmap" || wanted == "AttentionIconPixmap") {
        return no_pixmaps();
    }
    if (wanted == "ToolTip") {
        // The tuple is icon name, pixmap, title and body; only the title is filled, from
        // attributes_.tooltip.
        return g_variant_new("(s@a(iiay)ss)", "", no_pixmaps(),
                             attributes_.tooltip.value_or("").c_str(), "");
    }
    if (wanted == "ItemIsMenu") {
        // The host opens the menu on a left click only when asked to.
        return g_variant_new_boolean(attributes_.menu_on_left_click && attributes_.menu);
    }
    if (wanted == "Menu") {
        // "/" tells the host there is no menu; menu_ stays exported at /MenuBar either way.
        return g_variant_new_object_path(attributes_.menu ? kMenuPath : "/");
    }
    return nullptr;
}

// Moves each pixel's alpha byte to the front: the bytes R,G,B,A = 10,20,30,255 become
// 255,10,20,30. A final group shorter than four bytes is left as zeros.
std::string StatusNotifierItem::argb32_of(const TrayImage& image) {
    std::string argb(image.rgba.size(), '\0');
    for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
        argb[i] = static_cast<char>(image.rgba[i + 3]);
        argb[i + 1] = static_cast<char>(image.rgba[i]);
        argb[i + 2] = static_cast<char>(image.rgba[i + 1]);
        argb[i + 3] = static_cast<char>(image.rgba[i + 2]);
    }
    return argb;
}

}  // namespace weft::gtk
