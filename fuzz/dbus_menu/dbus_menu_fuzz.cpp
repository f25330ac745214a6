// What any peer on the session bus may send the tray's menu: the first byte picks the method,
// the rest is its arguments in the wire format, as the bus would hand them over.

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "weft/backend/gtk/dbus_menu.hpp"

namespace {

struct Method {
    const char* name;
    const char* signature;
};

constexpr Method kMethods[] = {
    {"GetLayout", "(iias)"},      {"GetGroupProperties", "(aias)"}, {"GetProperty", "(is)"},
    {"Event", "(isvu)"},          {"EventGroup", "(a(isvu))"},      {"AboutToShow", "(i)"},
    {"AboutToShowGroup", "(ai)"},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    static weft::gtk::DbusMenu menu(
        weft::Menu{{weft::TextMenuItem{"show", "Open_It", true, std::nullopt},
                    weft::PredefinedMenuItem{},
                    weft::TextMenuItem{"quit", "Quit", false, "Ctrl+Q"}}},
        [](const weft::MenuEvent&) {});
    const Method& method = kMethods[data[0] % std::size(kMethods)];
    GBytes* bytes = g_bytes_new(data + 1, size - 1);
    GVariant* raw = g_variant_new_from_bytes(G_VARIANT_TYPE(method.signature), bytes, FALSE);
    g_bytes_unref(bytes);
    // The bus delivers arguments in normal form.
    GVariant* parameters = g_variant_get_normal_form(raw);
    g_variant_unref(g_variant_ref_sink(raw));
    GError* error = nullptr;
    GVariant* reply = menu.call(method.name, parameters, &error);
    if (reply != nullptr) {
        g_variant_unref(g_variant_ref_sink(reply));
    }
    g_clear_error(&error);
    menu.deliver_choices();
    g_variant_unref(parameters);
    return 0;
}
