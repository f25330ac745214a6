/*
 * Tests how the text of a remote grant becomes a URL pattern and how grant origins fit pages.
 * complete_remote_pattern keeps the protocol, hostname and port given in the text and turns a
 * missing or empty path, query or fragment into "*", while compile_remote_pattern reports a bad
 * pattern together with its text. GrantOrigin then uses such a pattern for remote grants, or none
 * for local ones, and fits a PageOrigin only of its own kind.
 */
#include "weft/acl/remote_pattern.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "weft/acl/grant_origin.hpp"
#include "weft/url/url.hpp"

namespace {

using Component = std::optional<std::string>;

struct CompletionCase {
    std::string_view text;
    // The expected value of each component after completion; every case here sets all six.
    Component protocol, hostname, port, pathname, search, hash;
};

class Completion : public testing::TestWithParam<CompletionCase> {};

// Each component of the completed pattern is compared field by field with its expected value.
TEST_P(Completion, FillsPathSearchAndHashOnly) {
    const CompletionCase& c = GetParam();
    const auto init = weft::complete_remote_pattern(c.text);
    ASSERT_TRUE(init) << init.error().message();
    EXPECT_EQ(init->protocol, c.protocol);
    EXPECT_EQ(init->hostname, c.hostname);
    EXPECT_EQ(init->port, c.port);
    EXPECT_EQ(init->pathname, c.pathname);
    EXPECT_EQ(init->search, c.search);
    EXPECT_EQ(init->hash, c.hash);
    // Credentials are left to the pattern's own defaults (any).
    EXPECT_FALSE(init->username);
    EXPECT_FALSE(init->password);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Completion,
    testing::Values(
        // An origin alone: any path, query and fragment; the empty port (default port only).
        CompletionCase{"https://tovra.app", "https", "tovra.app", "", "*", "*", "*"},
        CompletionCase{"https://tovra.app/", "https", "tovra.app", "", "*", "*", "*"},
        CompletionCase{"https://tovra.app/*", "https", "tovra.app", "", "/*", "*", "*"},
        // A port given in the text stays.
        CompletionCase{"https://127.0.0.1:8443", "https", "127.0.0.1", "8443", "*", "*", "*"},
        // Given components are kept; empty ones become wildcards.
        CompletionCase{"https://tovra.app/a?q=1#top", "https", "tovra.app", "", "/a", "q=1", "top"},
        CompletionCase{"https://tovra.app/a?#", "https", "tovra.app", "", "/a", "*", "*"},
        CompletionCase{"https://tovra.app?x", "https", "tovra.app", "", "*", "x", "*"}));

TEST(RemotePattern, ReportsTheTextOfABadPattern) {
    // The unbalanced "(" makes the pattern fail to compile; the error message quotes the text
    // before the reason.
    const auto pattern = weft::compile_remote_pattern("https://tovra.app/(");
    ASSERT_FALSE(pattern);
    EXPECT_TRUE(
        pattern.error().message().starts_with("invalid URL pattern \"https://tovra.app/(\": "))
        << pattern.error().message();
    // GrantOrigin::remote refuses the same text instead of holding a broken pattern.
    EXPECT_FALSE(weft::GrantOrigin::remote("https://tovra.app/(").has_value());
}

TEST(RemotePattern, OriginPatternAndWildcardPatternAgree) {
    const auto origin = weft::GrantOrigin::remote("https://tovra.app");
    const auto wildcard = weft::GrantOrigin::remote("https://tovra.app/*");
    ASSERT_TRUE(origin && wildcard);
    EXPECT_EQ(origin->pattern_text(), "https://tovra.app");
    EXPECT_TRUE(origin->is_remote());
    // Only agreement is checked: for each page, including another port, plain http, a subdomain, a
    // longer host and one with credentials, both forms give the same answer.
    for (const std::string_view page :
         {"https://tovra.app", "https://tovra.app/channels/@me", "https://tovra.app/a/b?c=d#e",
          "https://tovra.app:8443/", "http://tovra.app/", "https://a.tovra.app/",
          "https://tovra.app.evil.example/", "https://tovra.app@evil.example/"}) {
        const weft::Url url = weft::Url::parse(page).value();
        const auto at = weft::PageOrigin::remote(url);
        EXPECT_EQ(origin->fits(at), wildcard->fits(at)) << page;
    }
}

// A local grant fits only a local page and a remote grant only a remote page with a URL; a page
// origin left unset fits neither kind.
TEST(GrantOrigin, LocalAndRemoteFitOnlyTheirOwnKindOfPage) {
    const weft::Url url = weft::Url::parse("https://tovra.app/").value();
    const auto remote = weft::GrantOrigin::remote("https://tovra.app").value();
    const auto local = weft::GrantOrigin::local();
    EXPECT_TRUE(local.fits(weft::PageOrigin::local()));
    EXPECT_FALSE(local.fits(weft::PageOrigin::remote(url)));
    EXPECT_TRUE(remote.fits(weft::PageOrigin::remote(url)));
    EXPECT_FALSE(remote.fits(weft::PageOrigin::local()));
    // A remote page whose URL the bridge could not give fits nothing remote.
    EXPECT_FALSE(remote.fits(weft::PageOrigin{weft::PageOrigin::Kind::Remote, nullptr}));
    // Nor does a page origin left unset, local grants included.
    EXPECT_FALSE(remote.fits(weft::PageOrigin{}));
    EXPECT_FALSE(local.fits(weft::PageOrigin{}));
    // A local grant keeps no pattern text and no compiled pattern.
    EXPECT_TRUE(local.pattern_text().empty());
    EXPECT_EQ(local.pattern(), nullptr);
}

}  // namespace
