/*
 * Decides whether a URL is on the local asset origin and maps a file name's extension to a media
 * type from a fixed table. It also resolves a request path against the embedded assets by trying
 * candidate keys in turn. The first hit is served with the type of the candidate that matched.
 */
#include "weft/bridge/local_assets.hpp"

#include <array>
#include <utility>

#include "weft/assets/assets.hpp"
#include "weft/core/ascii.hpp"
#include "weft/url/url.hpp"

namespace weft {

bool is_local_asset_origin(const char* url) {
    if (url == nullptr) {
        return false;
    }
    const auto parsed = Url::parse(url);
    return parsed && is_local_asset_origin(*parsed);
}

bool is_local_asset_origin(const Url& url) {
    // Exact comparisons of the scheme and host as the parsed Url reports them.
    return url.scheme() == kLocalAssetScheme && url.hostname() == "localhost" &&
           !url.port_number().has_value();
}

namespace {

struct MimeEntry {
    std::string_view extension;
    std::string_view type;
};

// Searched in order from the start; extensions are compared without case, so "PNG" finds
// image/png.
constexpr std::array kMimeTypes{
    MimeEntry{"html", "text/html"},        MimeEntry{"htm", "text/html"},
    MimeEntry{"js", "text/javascript"},    MimeEntry{"mjs", "text/javascript"},
    MimeEntry{"css", "text/css"},          MimeEntry{"json", "application/json"},
    MimeEntry{"map", "application/json"},  MimeEntry{"webmanifest", "application/manifest+json"},
    MimeEntry{"txt", "text/plain"},        MimeEntry{"xml", "application/xml"},
    MimeEntry{"svg", "image/svg+xml"},     MimeEntry{"png", "image/png"},
    MimeEntry{"jpg", "image/jpeg"},        MimeEntry{"jpeg", "image/jpeg"},
    MimeEntry{"gif", "image/gif"},         MimeEntry{"webp", "image/webp"},
    MimeEntry{"avif", "image/avif"},       MimeEntry{"ico", "image/vnd.microsoft.icon"},
    MimeEntry{"woff", "font/woff"},        MimeEntry{"woff2", "font/woff2"},
    MimeEntry{"ttf", "font/ttf"},          MimeEntry{"otf", "font/otf"},
    MimeEntry{"wasm", "application/wasm"}, MimeEntry{"mp3", "audio/mpeg"},
    MimeEntry{"ogg", "audio/ogg"},         MimeEntry{"wav", "audio/wav"},
    MimeEntry{"mp4", "video/mp4"},         MimeEntry{"webm", "video/webm"},
};

}  // namespace

std::string_view mime_type_for(std::string_view file_name) {
    // Only the last path segment is examined, so in "/v1.2/app" the dot in the directory is
    // ignored and the result is application/octet-stream.
    const auto slash = file_name.rfind('/');
    const std::string_view base =
        slash == std::string_view::npos ? file_name : file_name.substr(slash + 1);
    // The last dot wins: "bundle.min.js" gives "js". A name ending in "." gives an empty
    // extension, which matches no entry.
    const auto dot = base.rfind('.');
    if (dot != std::string_view::npos) {
        const std::string_view extension = base.substr(dot + 1);
        for (const auto& entry : kMimeTypes) {
            if (equals_ignoring_ascii_case(extension, entry.extension)) {
                return entry.type;
            }
        }
    }
    return "application/octet-stream";
}

std::optional<LocalAsset> find_local_asset(const Assets& assets, std::string_view path) {
    std::string key;
    // Keys always start with "/", so "about" and "/about" find the same entries.
    if (!path.starts_with('/')) {
        key.push_back('/');
    }
    key.append(path);
    std::string stem = key;
    // e.g. "/docs/" gives stem "/docs" and candidates "/docs/", "/docs.html", "/docs/index.html",
    // "/index.html"; a path of "/" leaves an empty stem.
    while (!stem.empty() && stem.ends_with('/')) {
        stem.pop_back();
    }
    // The root has no ".html" form; its "/index.html" is the last candidate anyway.
    std::array<std::string, 4> candidates{key, std::string(), std::string(), "/index.html"};
    if (!stem.empty()) {
        candidates[1] = stem + ".html";
        candidates[2] = stem + "/index.html";
    }
    for (const auto& candidate : candidates) {
        // Slots 1 and 2 stay empty for the root path and are skipped.
        if (candidate.empty()) {
            continue;
        }
        if (auto body = assets.get(candidate)) {
            // The type comes from the candidate, not the request, so "/about" found as
            // "/about.html" is served as text/html.
            return LocalAsset{std::move(*body), mime_type_for(candidate)};
        }
    }
    return std::nullopt;
}

}  // namespace weft
