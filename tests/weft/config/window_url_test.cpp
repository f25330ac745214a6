/*
 * Tests how WindowUrl sorts text. Text that is not an absolute URL becomes an application path,
 * kept verbatim with no parsed URL. Absolute http and https URLs are External and normalised. Any
 * other scheme, including data:, is CustomProtocol. Equality needs the same kind and the same
 * serialised form.
 */
#include "weft/config/window_url.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace {

using weft::WindowUrl;

TEST(WindowUrl, DefaultIsTheOwnIndexPage) {
    const WindowUrl url;
    EXPECT_EQ(url.kind(), WindowUrl::Kind::App);
    EXPECT_EQ(url.app_path(), "index.html");
    EXPECT_EQ(url.url(), nullptr);
    // For an application path, the serialised form is the path itself.
    EXPECT_EQ(url.to_string(), "index.html");
}

TEST(WindowUrl, TextIsClassifiedByWhetherItIsAnAbsoluteUrlAndByItsScheme) {
    struct Case {
        std::string_view text;
        WindowUrl::Kind kind;
        std::string_view serialised;
    };
    // Special schemes are normalised, so an upper-case https URL serialises with a lowercase
    // scheme and host and a "/" path. Custom schemes keep their text as written.
    const std::vector<Case> cases = {
        {"index.html", WindowUrl::Kind::App, "index.html"},
        {"settings/about.html", WindowUrl::Kind::App, "settings/about.html"},
        {"/channels/@me", WindowUrl::Kind::App, "/channels/@me"},
        {"https://tovra.app/channels/@me", WindowUrl::Kind::External,
         "https://tovra.app/channels/@me"},
        {"HTTPS://Tovra.App", WindowUrl::Kind::External, "https://tovra.app/"},
        {"http://localhost:49427/", WindowUrl::Kind::External, "http://localhost:49427/"},
        {"tovra://invite/abc", WindowUrl::Kind::CustomProtocol, "tovra://invite/abc"},
        {"weft://localhost/index.html", WindowUrl::Kind::CustomProtocol,
         "weft://localhost/index.html"},
        {"data:text/html,hi", WindowUrl::Kind::CustomProtocol, "data:text/html,hi"},
    };
    for (const auto& c : cases) {
        const WindowUrl url = WindowUrl::from_text(c.text);
        EXPECT_EQ(url.kind(), c.kind) << c.text;
        EXPECT_EQ(url.to_string(), c.serialised) << c.text;
        // Application paths have no URL and echo their input. The other kinds carry a parsed URL
        // whose href is the serialised form, and an empty app_path.
        if (c.kind == WindowUrl::Kind::App) {
            EXPECT_EQ(url.url(), nullptr) << c.text;
            EXPECT_EQ(url.app_path(), c.text);
        } else {
            ASSERT_NE(url.url(), nullptr) << c.text;
            EXPECT_EQ(url.url()->href(), c.serialised);
            EXPECT_EQ(url.app_path(), "") << c.text;
        }
    }
}

TEST(WindowUrl, EqualityNeedsTheSameFormAndText) {
    EXPECT_EQ(WindowUrl(), WindowUrl::app("index.html"));
    EXPECT_NE(WindowUrl(), WindowUrl::app("other.html"));
    // Equal because both normalise to the same lowercase host with a "/" path.
    EXPECT_EQ(WindowUrl::from_text("https://tovra.app"),
              WindowUrl::from_text("https://TOVRA.app/"));
    EXPECT_NE(WindowUrl::from_text("https://tovra.app/a"),
              WindowUrl::from_text("https://tovra.app/b"));
    // An application path that reads like a URL is still not one.
    EXPECT_NE(WindowUrl::app("https://tovra.app/"), WindowUrl::from_text("https://tovra.app/"));
}

}  // namespace
