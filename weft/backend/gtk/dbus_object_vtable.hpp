#pragma once

// The GDBus entry points of one exported object: a method call goes to `Object::call`, whose
// reply (or error) is sent before `Object::after_reply` runs, so that whatever the call set in
// motion (a menu choice that ends the program, a click) never leaves the caller waiting; a
// property read goes to `Object::property`, which returns null for a name it does not have.

#include <gio/gio.h>

namespace weft::gtk {

template <typename Object>
struct DbusObjectVTable {
    static void on_method_call(GDBusConnection* /*connection*/, const gchar* /*sender*/,
                               const gchar* /*object_path*/, const gchar* /*interface_name*/,
                               const gchar* method_name, GVariant* parameters,
                               GDBusMethodInvocation* invocation, gpointer user_data) {
        auto* object = static_cast<Object*>(user_data);
        GError* error = nullptr;
        GVariant* reply = object->call(method_name, parameters, &error);
        if (reply == nullptr) {
            g_dbus_method_invocation_take_error(invocation, error);
        } else {
            g_dbus_method_invocation_return_value(invocation, reply);
        }
        object->after_reply();
    }

    static GVariant* on_get_property(GDBusConnection* /*connection*/, const gchar* /*sender*/,
                                     const gchar* /*object_path*/, const gchar* /*interface_name*/,
                                     const gchar* property_name, GError** error,
                                     gpointer user_data) {
        GVariant* found = static_cast<const Object*>(user_data)->property(property_name);
        if (found == nullptr) {
            g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s",
                        property_name);
        }
        return found;
    }

    static constexpr GDBusInterfaceVTable value = {on_method_call, on_get_property, nullptr, {}};
};

}  // namespace weft::gtk
