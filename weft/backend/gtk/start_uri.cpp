/*
 * Returns a URL that has a scheme unchanged; otherwise appends it to the asset origin, inserting a
 * slash when it lacks one.
 */
#include "weft/backend/gtk/start_uri.hpp"

#include <glib.h>

namespace weft::gtk {

std::string start_uri(const WindowSettings& settings, std::string_view asset_origin) {
    const std::string& text = settings.url;
    if (g_uri_peek_scheme(text.c_str()) != nullptr) {
        return text;
    }
    std::string uri(asset_origin);
    if (!text.starts_with('/')) {
        uri.push_back('/');
    }
    uri.append(text);
    return uri;
}

}  // namespace weft::gtk
