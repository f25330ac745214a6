/*
 * Serves the application's embedded files to WebKit under the local asset scheme.
 * register_asset_scheme installs serve() as the scheme's handler, passes the Assets pointer as its
 * user data, and marks the scheme secure. For each request, serve() checks the origin, unescapes
 * the path and looks it up with find_local_asset. Another origin or a miss gets an empty 404; a
 * hit gets a 200 carrying the asset's bytes. finish() builds every response, setting the status,
 * the content type and a matching Content-Type header.
 */
#include "weft/backend/gtk/asset_scheme.hpp"

#include <libsoup/soup.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "weft/bridge/local_assets.hpp"

namespace weft::gtk {

namespace {

void finish(WebKitURISchemeRequest* request, GBytesPtr body, const char* mime_type, int status,
            const char* reason) {
    // The stream length is taken from the GBytes itself, so an empty 404 body gives a length of 0.
    const auto length = static_cast<gint64>(g_bytes_get_size(body.get()));
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(body.get()));
    GObjectPtr<WebKitURISchemeResponse> response(
        webkit_uri_scheme_response_new(stream.get(), length));
    webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(status), reason);
    webkit_uri_scheme_response_set_content_type(response.get(), mime_type);
    // Also as a header, so that the page's fetch() sees the type it was served with.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_replace(headers, "Content-Type", mime_type);
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void serve(WebKitURISchemeRequest* request, gpointer data) {
    const auto* assets = static_cast<const Assets*>(data);
    // Only the asset origin itself is served; weft://anything-else/ is not the application.
    if (!is_local_asset_origin(webkit_uri_scheme_request_get_uri(request))) {
        finish(request, GBytesPtr(g_bytes_new_static("", 0)), "text/plain", 404, "Not Found");
        return;
    }
    const gchar* raw_path = webkit_uri_scheme_request_get_path(request);
    // A request with no path is looked up as "/". g_uri_unescape_string returns null for a
    // malformed escape, and the check below turns that into a 404.
    GCharPtr path(g_uri_unescape_string(raw_path == nullptr ? "/" : raw_path, nullptr));
    std::optional<LocalAsset> found;
    if (assets != nullptr && path) {
        found = find_local_asset(*assets, path.get());
    }
    if (!found) {
        finish(request, GBytesPtr(g_bytes_new_static("", 0)), "text/plain", 404, "Not Found");
        return;
    }
    // The bytes go to WebKit without a copy: GBytes owns the buffer from here on.
    auto* body = new std::vector<std::uint8_t>(std::move(found->body));
    GBytesPtr bytes(g_bytes_new_with_free_func(
        body->data(), body->size(),
        [](gpointer owned) { delete static_cast<std::vector<std::uint8_t>*>(owned); }, body));
    // finish() passes the type to C calls that need null-terminated text, so it is copied into a
    // std::string first.
    const std::string mime(found->mime_type);
    finish(request, std::move(bytes), mime.c_str(), 200, "OK");
}

}  // namespace

void register_asset_scheme(WebKitWebContext* context, const Assets* assets) {
    const std::string scheme(kLocalAssetScheme);
    // The C API takes a non-const gpointer, so const is cast away; serve() casts it back to const.
    // With no destroy notify, the context never frees the assets.
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), &serve,
                                           const_cast<Assets*>(assets), nullptr);
    webkit_security_manager_register_uri_scheme_as_secure(
        webkit_web_context_get_security_manager(context), scheme.c_str());
}

}  // namespace weft::gtk
