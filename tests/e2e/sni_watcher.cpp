// A stand-in org.kde.StatusNotifierWatcher for the tray tests: owns the watcher's name on the
// session bus, accepts every item and host, and prints one line per registration to standard
// output ("item <service> <sender>"), which the test reads. Ends on SIGTERM or SIGINT.

#include <gio/gio.h>
#include <glib-unix.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Parsed once in main. It declares a single interface, which on_bus registers as interfaces[0],
// and all of its properties are read-only.
constexpr const char* kIntrospection = R"xml(<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem">
      <arg type="s" name="service" direction="in"/>
    </method>
    <method name="RegisterStatusNotifierHost">
      <arg type="s" name="service" direction="in"/>
    </method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>)xml";

// Shared state passed as user data to every callback. items only grows, in registration order, and
// is what the RegisteredStatusNotifierItems property reports.
struct Watcher {
    GMainLoop* loop = nullptr;
    GDBusNodeInfo* node = nullptr;
    std::vector<std::string> items;
};

void on_call(GDBusConnection* connection, const gchar* sender, const gchar* path,
             const gchar* interface, const gchar* method, GVariant* parameters,
             GDBusMethodInvocation* invocation, gpointer data) {
    auto* watcher = static_cast<Watcher*>(data);
    const gchar* service = nullptr;
    // Both methods take one string, so the same format serves either. "&s" borrows the string from
    // parameters, and emplace_back copies it before the call returns.
    g_variant_get(parameters, "(&s)", &service);
    if (std::string_view(method) == "RegisterStatusNotifierItem") {
        watcher->items.emplace_back(service);
        std::printf("item %s %s\n", service, sender);
        // Flushed on every line so a test reading the pipe sees each registration at once rather
        // than when the buffer fills.
        std::fflush(stdout);
        g_dbus_connection_emit_signal(connection, nullptr, path, interface,
                                      "StatusNotifierItemRegistered", g_variant_new("(s)", service),
                                      nullptr);
    }
    // Every call, host registration included, gets an empty reply.
    g_dbus_method_invocation_return_value(invocation, nullptr);
}

GVariant* on_get(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                 GError**, gpointer data) {
    auto* watcher = static_cast<Watcher*>(data);
    const std::string_view property = name;
    if (property == "RegisteredStatusNotifierItems") {
        GVariantBuilder items;
        g_variant_builder_init(&items, G_VARIANT_TYPE("as"));
        for (const auto& item : watcher->items) {
            g_variant_builder_add(&items, "s", item.c_str());
        }
        return g_variant_builder_end(&items);
    }
    if (property == "IsStatusNotifierHostRegistered") {
        return g_variant_new_boolean(TRUE);
    }
    // ProtocolVersion and any other property name fall through to 0.
    return g_variant_new_int32(0);
}

// There is no set_property handler because every declared property is read-only.
const GDBusInterfaceVTable kVTable = {on_call, on_get, nullptr, {}};

// Runs once the bus connection exists and before the name is acquired, so the object is already in
// place when clients can reach it by name.
void on_bus(GDBusConnection* connection, const gchar*, gpointer data) {
    auto* watcher = static_cast<Watcher*>(data);
    g_dbus_connection_register_object(connection, "/StatusNotifierWatcher",
                                      watcher->node->interfaces[0], &kVTable, watcher, nullptr,
                                      nullptr);
}

// Prints "owner <name>" so a test can wait until the watcher is reachable before going on.
void on_name(GDBusConnection*, const gchar* name, gpointer) {
    std::printf("owner %s\n", name);
    std::fflush(stdout);
}

// Fires when the name cannot be taken or is lost; the loop then ends and main cleans up and
// returns 0.
void on_lost(GDBusConnection*, const gchar* name, gpointer data) {
    std::fprintf(stderr, "lost %s\n", name);
    g_main_loop_quit(static_cast<Watcher*>(data)->loop);
}

gboolean on_signal(gpointer data) {
    g_main_loop_quit(static_cast<Watcher*>(data)->loop);
    // Returning G_SOURCE_REMOVE makes this a one-shot handler, and quitting the loop is all it
    // does.
    return G_SOURCE_REMOVE;
}

}  // namespace

int main() {
    Watcher watcher;
    watcher.loop = g_main_loop_new(nullptr, FALSE);
    watcher.node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    const guint owner =
        g_bus_own_name(G_BUS_TYPE_SESSION, "org.kde.StatusNotifierWatcher",
                       G_BUS_NAME_OWNER_FLAGS_NONE, on_bus, on_name, on_lost, &watcher, nullptr);
    // GLib delivers these signals as main-loop events, so on_signal runs on the loop's thread
    // rather than inside a raw signal handler.
    g_unix_signal_add(SIGTERM, on_signal, &watcher);
    g_unix_signal_add(SIGINT, on_signal, &watcher);
    g_main_loop_run(watcher.loop);
    // Cleanup runs only after the loop quits, in reverse order of setup.
    g_bus_unown_name(owner);
    g_dbus_node_info_unref(watcher.node);
    g_main_loop_unref(watcher.loop);
    return 0;
}
