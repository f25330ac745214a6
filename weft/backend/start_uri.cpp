/*
 * Picks the address a window's webview loads first. Absolute URLs pass through unchanged; an
 * application path is appended to the asset origin.
 */
#include "weft/backend/start_uri.hpp"

#include <string>
#include <string_view>

#include "weft/config/window_settings.hpp"
#include "weft/config/window_url.hpp"

namespace weft {

std::string start_uri(const WindowSettings& settings, std::string_view asset_origin) {
    const WindowUrl& url = settings.url;
    if (url.kind() != WindowUrl::Kind::App) {
        return url.to_string();
    }
    const std::string_view path = url.app_path();
    std::string uri(asset_origin);
    if (!path.starts_with('/')) {
        uri.push_back('/');
    }
    uri.append(path);
    return uri;
}

}  // namespace weft
