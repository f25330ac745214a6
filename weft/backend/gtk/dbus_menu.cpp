/*
 * Publishes a fixed Menu on the session bus as the com.canonical.dbusmenu interface. export_on
 * registers this object with DbusObjectVTable, whose callbacks send every method call to call()
 * and every property read to property(). Entry n of menu_.entries has id n and the root has id 0.
 * The root's only children are the entries, so the tree is one level deep and the layout revision
 * stays kRevision. properties() builds an entry's property dictionary, filtered by the requested
 * names, and layout() nests those dictionaries under the root. A "clicked" event on an enabled
 * text item is queued in chosen_ and later handed to on_choice_ by deliver_choices(), which the
 * vtable runs after the reply has been sent.
 */
#include "weft/backend/gtk/dbus_menu.hpp"

#include <cstring>
#include <string_view>
#include <utility>
#include <variant>

#include "weft/backend/gtk/dbus_object_vtable.hpp"

namespace weft::gtk {

namespace {

constexpr const char* kInterface = "com.canonical.dbusmenu";
// The menu never changes, so every GetLayout reply and the LayoutUpdated signal carry this same
// revision.
constexpr guint32 kRevision = 1;

constexpr const char* kIntrospection = R"xml(<node>
  <interface name="com.canonical.dbusmenu">
    <property name="Version" type="u" access="read"/>
    <property name="TextDirection" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="IconThemePath" type="as" access="read"/>
    <method name="GetLayout">
      <arg type="i" name="parentId" direction="in"/>
      <arg type="i" name="recursionDepth" direction="in"/>
      <arg type="as" name="propertyNames" direction="in"/>
      <arg type="u" name="revision" direction="out"/>
      <arg type="(ia{sv}av)" name="layout" direction="out"/>
    </method>
    <method name="GetGroupProperties">
      <arg type="ai" name="ids" direction="in"/>
      <arg type="as" name="propertyNames" direction="in"/>
      <arg type="a(ia{sv})" name="properties" direction="out"/>
    </method>
    <method name="GetProperty">
      <arg type="i" name="id" direction="in"/>
      <arg type="s" name="name" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>
    <method name="Event">
      <arg type="i" name="id" direction="in"/>
      <arg type="s" name="eventId" direction="in"/>
      <arg type="v" name="data" direction="in"/>
      <arg type="u" name="timestamp" direction="in"/>
    </method>
    <method name="EventGroup">
      <arg type="a(isvu)" name="events" direction="in"/>
      <arg type="ai" name="idErrors" direction="out"/>
    </method>
    <method name="AboutToShow">
      <arg type="i" name="id" direction="in"/>
      <arg type="b" name="needUpdate" direction="out"/>
    </method>
    <method name="AboutToShowGroup">
      <arg type="ai" name="ids" direction="in"/>
      <arg type="ai" name="updatesNeeded" direction="out"/>
      <arg type="ai" name="idErrors" direction="out"/>
    </method>
    <signal name="ItemsPropertiesUpdated">
      <arg type="a(ia{sv})" name="updatedProps"/>
      <arg type="a(ias)" name="removedProps"/>
    </signal>
    <signal name="LayoutUpdated">
      <arg type="u" name="revision"/>
      <arg type="i" name="parent"/>
    </signal>
    <signal name="ItemActivationRequested">
      <arg type="i" name="id"/>
      <arg type="u" name="timestamp"/>
    </signal>
  </interface>
</node>)xml";

// Returns null when the XML fails to parse, and export_on then reports an error instead of
// registering.
GDBusInterfaceInfo* interface_info() {
    // Parsed once and kept for the life of the process: the bus refers to it while exported.
    static GDBusNodeInfo* const node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    return node == nullptr ? nullptr : g_dbus_node_info_lookup_interface(node, kInterface);
}

// dbusmenu labels mark a mnemonic with '_'; a text is shown as it stands.
std::string label_of(const std::string& text) {
    std::string label;
    label.reserve(text.size());
    // Every '_' is doubled so that dbusmenu shows it as a literal underscore, not as a mnemonic:
    // "File_Save" becomes "File__Save".
    for (const char c : text) {
        label += c;
        if (c == '_') {
            label += '_';
        }
    }
    return label;
}

// "Ctrl+Shift+Q" → [["Control", "Shift", "Q"]]; nothing when the text has an empty part.
GVariant* shortcut_of(const std::string& accelerator) {
    GVariantBuilder keys;
    g_variant_builder_init(&keys, G_VARIANT_TYPE("as"));
    std::string_view rest = accelerator;
    bool any = false;
    // Splits on '+' one part at a time. An empty accelerator, "Ctrl++" or a trailing '+' yields an
    // empty part, so null is returned and the item gets no shortcut property.
    while (true) {
        const auto plus = rest.find('+');
        std::string part(rest.substr(0, plus));
        if (part.empty()) {
            g_variant_builder_clear(&keys);
            return nullptr;
        }
        // Cross-platform modifier names are mapped to the names dbusmenu uses: the Ctrl aliases to
        // "Control", the Cmd aliases and "Meta" to "Super".
        if (part == "Ctrl" || part == "CmdOrCtrl" || part == "CommandOrControl") {
            part = "Control";
        } else if (part == "Cmd" || part == "Command" || part == "Meta") {
            part = "Super";
        }
        g_variant_builder_add(&keys, "s", part.c_str());
        any = true;
        if (plus == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(plus + 1);
    }
    if (!any) {
        g_variant_builder_clear(&keys);
        return nullptr;
    }
    GVariantBuilder combos;
    g_variant_builder_init(&combos, G_VARIANT_TYPE("aas"));
    g_variant_builder_add_value(&combos, g_variant_builder_end(&keys));
    return g_variant_builder_end(&combos);
}

// A null or empty name list means the caller asked for every property.
bool wanted(GVariant* names, const char* name) {
    if (names == nullptr || g_variant_n_children(names) == 0) {
        return true;
    }
    const gsize count = g_variant_n_children(names);
    for (gsize i = 0; i < count; ++i) {
        const gchar* candidate = nullptr;
        g_variant_get_child(names, i, "&s", &candidate);
        if (std::strcmp(candidate, name) == 0) {
            return true;
        }
    }
    return false;
}

void add_property(GVariantBuilder* properties, GVariant* names, const char* name, GVariant* value) {
    if (value == nullptr) {
        return;
    }
    if (!wanted(names, name)) {
        // The value is still floating because the builder did not take it; sinking and then
        // dropping the reference frees it.
        g_variant_unref(g_variant_ref_sink(value));
        return;
    }
    g_variant_builder_add(properties, "{sv}", name, value);
}

void unknown_id(GError** error, gint32 id) {
    // Used for every id outside 0..entries.size(); reported as InvalidArgs.
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS, "no menu item with the id %d", id);
}

}  // namespace

DbusMenu::DbusMenu(Menu menu, std::function<void(const MenuEvent&)> on_choice)
    : menu_(std::move(menu)), on_choice_(std::move(on_choice)) {}

DbusMenu::~DbusMenu() {
    unexport();
}

Result<void> DbusMenu::export_on(GDBusConnection* connection, const char* path) {
    // A second export succeeds without doing anything, even if it names another connection or
    // path.
    if (registration_ != 0) {
        return {};
    }
    GDBusInterfaceInfo* info = interface_info();
    if (info == nullptr) {
        return fail("the menu's interface description does not parse");
    }
    GError* error = nullptr;
    // The object is passed as user data with no free function, so it must be unregistered before
    // it is destroyed; the destructor calls unexport() for this.
    registration_ = g_dbus_connection_register_object(
        connection, path, info, &DbusObjectVTable<DbusMenu>::value, this, nullptr, &error);
    if (registration_ == 0) {
        const std::string message = error == nullptr ? "unknown error" : error->message;
        g_clear_error(&error);
        return fail("cannot export the menu: " + message);
    }
    // The reference keeps the connection alive until unexport() can unregister the object from it.
    connection_ = G_DBUS_CONNECTION(g_object_ref(connection));
    // A host that read a menu at this path before (another copy of the program) reads again.
    g_dbus_connection_emit_signal(connection_, nullptr, path, kInterface, "LayoutUpdated",
                                  g_variant_new("(ui)", kRevision, 0), nullptr);
    return {};
}

void DbusMenu::unexport() {
    // Each step clears its field, so a second call, such as the destructor's after an explicit
    // unexport(), does nothing.
    if (registration_ != 0) {
        g_dbus_connection_unregister_object(connection_, registration_);
        registration_ = 0;
    }
    if (connection_ != nullptr) {
        g_object_unref(connection_);
        connection_ = nullptr;
    }
}

bool DbusMenu::exists(gint32 id) const {
    // Id 0 is the root and ids 1..size are the entries. With 3 entries, ids 0 to 3 exist and 4
    // does not.
    return id >= 0 && static_cast<std::size_t>(id) <= menu_.entries.size();
}

// The caller must have checked exists(id). The returned dictionary is floating, so the format
// strings that take it with '@' consume it.
GVariant* DbusMenu::properties(gint32 id, GVariant* names) const {
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
    if (id == 0) {
        add_property(&builder, names, "children-display", g_variant_new_string("submenu"));
        return g_variant_builder_end(&builder);
    }
    // Entry ids are 1-based, so id 3 reads entries[2].
    const MenuEntry& entry = menu_.entries[static_cast<std::size_t>(id) - 1];
    if (const auto* item = std::get_if<TextMenuItem>(&entry)) {
        add_property(&builder, names, "label", g_variant_new_string(label_of(item->text).c_str()));
        add_property(&builder, names, "enabled", g_variant_new_boolean(item->enabled));
        add_property(&builder, names, "visible", g_variant_new_boolean(TRUE));
        if (item->accelerator) {
            add_property(&builder, names, "shortcut", shortcut_of(*item->accelerator));
        }
    } else {
        // Every entry that is not a text item is shown as a separator.
        add_property(&builder, names, "type", g_variant_new_string("separator"));
        add_property(&builder, names, "visible", g_variant_new_boolean(TRUE));
    }
    return g_variant_builder_end(&builder);
}

GVariant* DbusMenu::layout(gint32 id, gint32 depth, GVariant* names) const {
    GVariantBuilder children;
    g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
    // Only the root has children; a depth of -1 means all levels, 0 none below `id`.
    if (id == 0 && depth != 0) {
        for (std::size_t i = 0; i < menu_.entries.size(); ++i) {
            // Each child is asked for depth - 1, but a child id is never 0, so it gets no children
            // of its own. With -1, the children receive -2 and the recursion still stops after one
            // level.
            GVariant* child = layout(static_cast<gint32>(i + 1), depth - 1, names);
            g_variant_builder_add(&children, "v", child);
        }
    }
    return g_variant_new("(i@a{sv}av)", id, properties(id, names), &children);
}

bool DbusMenu::event(gint32 id, const gchar* event_id) {
    if (!exists(id)) {
        return false;
    }
    // Events on the root and events other than "clicked", such as "hovered", are accepted and
    // otherwise ignored.
    if (id == 0 || std::strcmp(event_id, "clicked") != 0) {
        return true;
    }
    const auto* item = std::get_if<TextMenuItem>(&menu_.entries[static_cast<std::size_t>(id) - 1]);
    // Clicks on separators and on disabled items queue nothing.
    if (item != nullptr && item->enabled) {
        chosen_.push_back(MenuEvent{item->id});
    }
    return true;
}

void DbusMenu::deliver_choices() {
    // Taken first, and the handler copied: a handler may end the program, or the tray with it.
    auto chosen = std::move(chosen_);
    chosen_.clear();
    const auto on_choice = on_choice_;
    if (!on_choice) {
        return;
    }
    // Choices are delivered in the order the clicks arrived, including several from one EventGroup
    // call.
    for (const MenuEvent& choice : chosen) {
        on_choice(choice);
    }
}

// Dispatches on the method name. Each branch either returns a floating reply tuple matching the
// out-signature, or returns null after setting error.
GVariant* DbusMenu::call(const gchar* method, GVariant* parameters, GError** error) {
    const std::string_view name = method;
    if (name == "GetLayout") {
        gint32 parent = 0;
        gint32 depth = 0;
        GVariant* names = nullptr;
        // '@as' hands back a new reference to the name list, which is released after the layout is
        // built.
        g_variant_get(parameters, "(ii@as)", &parent, &depth, &names);
        GVariant* reply = nullptr;
        if (exists(parent)) {
            reply = g_variant_new("(u@(ia{sv}av))", kRevision, layout(parent, depth, names));
        } else {
            unknown_id(error, parent);
        }
        g_variant_unref(names);
        return reply;
    }
    if (name == "GetGroupProperties") {
        GVariant* ids = nullptr;
        GVariant* names = nullptr;
        g_variant_get(parameters, "(@ai@as)", &ids, &names);
        GVariantBuilder builder;
        g_variant_builder_init(&builder, G_VARIANT_TYPE("a(ia{sv})"));
        // An empty id list returns every entry from 1 upward, and the loop below then has nothing
        // to do. Unknown ids in a non-empty list are skipped without an error.
        const gsize count = g_variant_n_children(ids);
        if (count == 0) {
            // No ids asks for every entry.
            for (std::size_t i = 1; i <= menu_.entries.size(); ++i) {
                const auto id = static_cast<gint32>(i);
                g_variant_builder_add(&builder, "(i@a{sv})", id, properties(id, names));
            }
        }
        for (gsize i = 0; i < count; ++i) {
            gint32 id = 0;
            g_variant_get_child(ids, i, "i", &id);
            if (exists(id)) {
                g_variant_builder_add(&builder, "(i@a{sv})", id, properties(id, names));
            }
        }
        g_variant_unref(ids);
        g_variant_unref(names);
        return g_variant_new("(a(ia{sv}))", &builder);
    }
    if (name == "GetProperty") {
        gint32 id = 0;
        const gchar* property_name = nullptr;
        g_variant_get(parameters, "(i&s)", &id, &property_name);
        if (!exists(id)) {
            unknown_id(error, id);
            return nullptr;
        }
        // Builds the full, unfiltered dictionary and copies out only the property asked for. The
        // dictionary is floating and is freed by the sink-and-unref on the next lines.
        GVariant* all = properties(id, nullptr);
        GVariant* value = g_variant_lookup_value(all, property_name, nullptr);
        g_variant_unref(g_variant_ref_sink(all));
        if (value == nullptr) {
            g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                        "menu item %d has no property %s", id, property_name);
            return nullptr;
        }
        // The tuple takes its own reference to the value, so the one returned by the lookup is
        // dropped next.
        GVariant* reply = g_variant_new("(v)", value);
        g_variant_unref(value);
        return reply;
    }
    if (name == "Event") {
        gint32 id = 0;
        const gchar* event_id = nullptr;
        GVariant* data = nullptr;
        guint32 timestamp = 0;
        // The event's data variant is a new reference and is released unread; the timestamp is not
        // used.
        g_variant_get(parameters, "(i&svu)", &id, &event_id, &data, &timestamp);
        g_variant_unref(data);
        if (!event(id, event_id)) {
            unknown_id(error, id);
            return nullptr;
        }
        return g_variant_new("()");
    }
    if (name == "EventGroup") {
        GVariant* events = nullptr;
        g_variant_get(parameters, "(@a(isvu))", &events);
        GVariantBuilder errors;
        g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
        // Unlike Event, an unknown id here does not fail the call: it is listed in idErrors and
        // the remaining events are still handled.
        const gsize count = g_variant_n_children(events);
        for (gsize i = 0; i < count; ++i) {
            gint32 id = 0;
            const gchar* event_id = nullptr;
            GVariant* data = nullptr;
            guint32 timestamp = 0;
            g_variant_get_child(events, i, "(i&svu)", &id, &event_id, &data, &timestamp);
            g_variant_unref(data);
            if (!event(id, event_id)) {
                g_variant_builder_add(&errors, "i", id);
            }
        }
        g_variant_unref(events);
        return g_variant_new("(ai)", &errors);
    }
    if (name == "AboutToShow") {
        gint32 id = 0;
        g_variant_get(parameters, "(i)", &id);
        if (!exists(id)) {
            unknown_id(error, id);
            return nullptr;
        }
        // The menu never changes, so no entry ever needs an update before it is shown.
        return g_variant_new("(b)", FALSE);
    }
    if (name == "AboutToShowGroup") {
        GVariant* ids = nullptr;
        g_variant_get(parameters, "(@ai)", &ids);
        GVariantBuilder errors;
        g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
        const gsize count = g_variant_n_children(ids);
        for (gsize i = 0; i < count; ++i) {
            gint32 id = 0;
            g_variant_get_child(ids, i, "i", &id);
            if (!exists(id)) {
                g_variant_builder_add(&errors, "i", id);
            }
        }
        g_variant_unref(ids);
        // updatesNeeded is always empty; only unknown ids are reported, in idErrors.
        return g_variant_new("(@aiai)", g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0),
                             &errors);
    }
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD, "no method %s", method);
    return nullptr;
}

GVariant* DbusMenu::property(const gchar* name) const {
    const std::string_view wanted_name = name;
    if (wanted_name == "Version") {
        // Reports version 3 of the dbusmenu protocol as the Version property.
        return g_variant_new_uint32(3);
    }
    if (wanted_name == "TextDirection") {
        return g_variant_new_string("ltr");
    }
    if (wanted_name == "Status") {
        return g_variant_new_string("normal");
    }
    if (wanted_name == "IconThemePath") {
        return g_variant_new_strv(nullptr, 0);
    }
    // Null makes the vtable answer with an UnknownProperty error.
    return nullptr;
}

}  // namespace weft::gtk
