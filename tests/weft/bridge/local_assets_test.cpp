/*
 * Tests the lookup that maps a request path to a bundled asset, using a fake store that records
 * every key it is asked for and returns each file's own path as its body. Candidates are tried in
 * a fixed order: the path with a leading "/", that path plus ".html", plus "/index.html", and
 * finally "/index.html", so unknown routes fall back to the root page. With no root index, nothing
 * is found. Other tests check the media type picked from the found file's extension and which URLs
 * count as the application's own origin.
 */
#include "weft/bridge/local_assets.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "weft/assets/assets.hpp"

namespace weft {
namespace {

// Files stored as their own names, so a lookup's result tells which candidate it found.
class FakeAssets final : public Assets {
  public:
    // Each path maps to itself, so a repeated path collapses into one entry.
    explicit FakeAssets(std::initializer_list<std::string> paths) {
        for (const auto& path : paths) {
            files_[path] = path;
        }
    }
    [[nodiscard]] std::optional<std::vector<std::uint8_t>> get(
        std::string_view key) const override {
        // The key is recorded before the search, so misses are listed too and the candidate order
        // can be checked.
        asked.emplace_back(key);
        const auto found = files_.find(std::string(key));
        if (found == files_.end()) {
            return std::nullopt;
        }
        // The body is the bytes of the stored path, so the caller can read back which file
        // matched.
        return std::vector<std::uint8_t>(found->second.begin(), found->second.end());
    }
    // Only size is real; for_each visits nothing and csp_hashes returns an empty list.
    [[nodiscard]] std::size_t size() const override { return files_.size(); }
    void for_each(const std::function<void(std::string_view, std::span<const std::uint8_t>)>&)
        const override {}
    [[nodiscard]] std::vector<CspHash> csp_hashes(std::string_view) const override { return {}; }

    // Mutable so that the const get can append to it.
    mutable std::vector<std::string> asked;

  private:
    std::map<std::string, std::string> files_;
};

// Returns the found body as text, or the marker "<404>" when the lookup yields nothing.
std::string found(const Assets& assets, std::string_view path) {
    const auto asset = find_local_asset(assets, path);
    return asset ? std::string(asset->body.begin(), asset->body.end()) : std::string("<404>");
}

TEST(LocalAssets, LooksUpThePathThenHtmlThenIndexThenTheRootIndex) {
    const FakeAssets assets{"/index.html", "/about.html", "/docs/index.html", "/app.js",
                            "/docs.html"};
    struct Case {
        std::string_view path;
        std::string_view file;
    };
    // "/docs/" gives "/docs.html", so a trailing "/" is dropped before the suffixes are added;
    // otherwise "/docs/.html" and "/docs//index.html" would miss and the root index would win.
    const Case cases[] = {
        {"/app.js", "/app.js"},
        {"app.js", "/app.js"},  // a path without its "/" gets one
        {"/about", "/about.html"},
        {"/docs", "/docs.html"},  // ".html" comes before "/index.html"
        {"/docs/", "/docs.html"},
        {"/docs/index.html", "/docs/index.html"},
        {"/", "/index.html"},
        {"", "/index.html"},
        {"/channels/@me", "/index.html"},  // a route of the single-page application
        {"/APP.JS", "/index.html"},        // lookups are exact
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path));
        EXPECT_EQ(found(assets, c.path), c.file);
    }
}

TEST(LocalAssets, AsksForEachCandidateInOrder) {
    const FakeAssets assets{"/index.html"};
    EXPECT_EQ(found(assets, "/settings"), "/index.html");
    // "/settings" exists under none of the first three names, so all four keys are asked, and the
    // root index answers last.
    EXPECT_EQ(assets.asked, (std::vector<std::string>{"/settings", "/settings.html",
                                                      "/settings/index.html", "/index.html"}));
}

TEST(LocalAssets, NothingWithoutARootIndex) {
    const FakeAssets assets{"/app.js"};
    // Without "/index.html", even "/" finds nothing, because the fallback has no file to land on.
    EXPECT_FALSE(find_local_asset(assets, "/missing"));
    EXPECT_FALSE(find_local_asset(assets, "/"));
}

TEST(LocalAssets, MediaTypeFollowsTheFileFound) {
    const FakeAssets assets{"/index.html", "/a/b.woff2", "/x.JS", "/data"};
    EXPECT_EQ(find_local_asset(assets, "/route")->mime_type, "text/html");
    EXPECT_EQ(find_local_asset(assets, "/a/b.woff2")->mime_type, "font/woff2");
    // "/x.JS" still gets a script type, so extension matching ignores case, unlike the path lookup
    // itself.
    EXPECT_EQ(find_local_asset(assets, "/x.JS")->mime_type, "text/javascript");
    EXPECT_EQ(find_local_asset(assets, "/data")->mime_type, "application/octet-stream");
    const std::pair<std::string_view, std::string_view> types[] = {
        {"a.css", "text/css"},
        {"a.svg", "image/svg+xml"},
        {"a.wasm", "application/wasm"},
        {"a.json", "application/json"},
        {"a.png", "image/png"},
        {"a.mp3", "audio/mpeg"},
        {"a.mp4", "video/mp4"},
        {"a.webm", "video/webm"},
        {"a.ttf", "font/ttf"},
        {"a.woff", "font/woff"},
        {"a.txt", "text/plain"},
        {"a.xml", "application/xml"},
        {"dir.d/file", "application/octet-stream"},
    };
    // "dir.d/file" gets the generic type, so only a dot in the last path segment counts as an
    // extension.
    for (const auto& [name, type] : types) {
        EXPECT_EQ(mime_type_for(name), type) << name;
    }
}

// Only the exact scheme and host, with no port, count. "LOCALHOST" fails because the host of a
// non-special scheme is opaque and is not lowercased. A suffix like "localhost.evil", another
// scheme, an empty string and a null pointer are all rejected.
TEST(LocalAssetOrigin, OnlyTheOriginItselfCountsAsTheApplications) {
    struct Case {
        const char* url;
        bool local;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"weft://localhost/index.html", true},
             {"weft://localhost/", true},
             {"weft://LOCALHOST/a", false},  // opaque host: kept as written
             {"weft://localhost:8080/", false},
             {"weft://evil/index.html", false},
             {"weft://localhost.evil/", false},
             {"https://localhost/", false},
             {"https://tovra.app/channels/@me", false},
             {"", false},
             {nullptr, false},
         }) {
        // A null pointer is printed as "null" because streaming a null char pointer is undefined.
        EXPECT_EQ(is_local_asset_origin(c.url), c.local) << (c.url == nullptr ? "null" : c.url);
    }
}

}  // namespace
}  // namespace weft
