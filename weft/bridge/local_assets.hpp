#pragma once

// The application's local asset origin: how a request path on it finds one of the embedded
// files, and which media type the file is served with. Pages on this origin count as the
// application's own (local) pages.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace weft {

class Assets;
class Url;

// The URL scheme and host of the local asset origin: pages load from weft://localhost/….
inline constexpr std::string_view kLocalAssetScheme = "weft";
inline constexpr std::string_view kLocalAssetOrigin = "weft://localhost";

// Whether `url` is on the local asset origin itself (scheme weft, host localhost, no port):
// only such pages are the application's own. Null or unparsable: no.
bool is_local_asset_origin(const char* url);
bool is_local_asset_origin(const Url& url);

struct LocalAsset {
    std::vector<std::uint8_t> body;
    // The media type, from the extension of the file that was found.
    std::string_view mime_type;
};

// Looks `path` (a URL path, already percent-decoded) up in this order: the path itself, the
// path followed by ".html", the path followed by "/index.html", and finally "/index.html",
// so that a single-page application's own routes load its index. A trailing "/" is dropped
// before ".html" and "/index.html" are appended. Nothing when no candidate exists.
std::optional<LocalAsset> find_local_asset(const Assets& assets, std::string_view path);

// The media type served for a file name, by its extension (case-insensitive);
// "application/octet-stream" for an unknown one.
std::string_view mime_type_for(std::string_view file_name);

}  // namespace weft
