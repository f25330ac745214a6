// URL patterns as the rest of the program uses them: origin patterns completed to match a
// whole web origin, matching of parsed URLs, concurrent matching and shared copies.

#include "weft/url_pattern/url_pattern.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace weft {
// Lets gtest print a UrlPatternInit in failure messages. Each optional field appears in
// declaration order, quoted when set or as "-" when unset.
void PrintTo(const UrlPatternInit& init, std::ostream* out) {
    for (const auto* field :
         {&init.protocol, &init.username, &init.password, &init.hostname, &init.port,
          &init.pathname, &init.search, &init.hash, &init.base_url}) {
        *out << (*field ? "\"" + **field + "\" " : "- ");
    }
}
}  // namespace weft

namespace {

using weft::Url;
using weft::UrlPattern;
using weft::UrlPatternInit;

// An origin pattern as the access table completes it: empty or missing search and hash,
// and an empty, missing or "/" pathname, become "*".
UrlPattern origin_pattern(std::string_view text) {
    // Components the text does not write come back as nullopt, which the completion below then
    // fills.
    auto init = UrlPattern::parse_constructor_string(text);
    EXPECT_TRUE(init.has_value()) << text;
    for (auto* field : {&init->search, &init->hash}) {
        if (!*field || (*field)->empty()) {
            *field = "*";
        }
    }
    if (!init->pathname || init->pathname->empty() || *init->pathname == "/") {
        init->pathname = "*";
    }
    auto pattern = UrlPattern::create(*init);
    EXPECT_TRUE(pattern.has_value()) << text;
    return *pattern;
}

// Parsing a constructor string sets only the components the text writes. The result depends on
// whether ":" and "?" start a group or a component.
TEST(UrlPattern, ConstructorStringOfAnOriginNamesOnlyItsComponents) {
    const auto init = UrlPattern::parse_constructor_string("https://tovra.app");
    ASSERT_TRUE(init.has_value());
    EXPECT_EQ(init->protocol, "https");
    EXPECT_EQ(init->hostname, "tovra.app");
    EXPECT_EQ(init->port, "");  // a host without a port means the default port
    EXPECT_EQ(init->pathname, std::nullopt);
    EXPECT_EQ(init->search, std::nullopt);
    EXPECT_EQ(init->hash, std::nullopt);
    EXPECT_EQ(init->username, std::nullopt);
    EXPECT_EQ(init->password, std::nullopt);

    // ":p" would be a named group in the username; ":1" cannot be one.
    const auto full =
        UrlPattern::parse_constructor_string("https://u:1@a.example:8080/x/:id/y?q#h");
    ASSERT_TRUE(full.has_value());
    // The fields are protocol, username, password, hostname, port, pathname, search, hash and
    // base_url. ":1" splits off as the password because a group name cannot start with a digit.
    EXPECT_EQ(*full, (UrlPatternInit{"https", "u", "1", "a.example", "8080", "/x/:id/y", "q", "h",
                                     std::nullopt}));
    const auto named = UrlPattern::parse_constructor_string("https://u:p@a.example");
    ASSERT_TRUE(named.has_value());
    EXPECT_EQ(named->username, "u:p");
    EXPECT_EQ(named->password, std::nullopt);
    // Likewise a "?" after a group is its modifier, not the start of the search.
    const auto modifier = UrlPattern::parse_constructor_string("https://a.example/:id?q");
    ASSERT_TRUE(modifier.has_value());
    // The text "q" stays in the pathname after the modifier, so no search component is set.
    EXPECT_EQ(modifier->pathname, "/:id?q");
    EXPECT_EQ(modifier->search, std::nullopt);
}

TEST(UrlPattern, CompletedOriginPatternMatchesExactlyThatOrigin) {
    for (const char* text : {"https://tovra.app", "https://tovra.app/*"}) {
        SCOPED_TRACE(text);
        const UrlPattern pattern = origin_pattern(text);
        EXPECT_EQ(pattern.protocol(), "https");
        EXPECT_EQ(pattern.hostname(), "tovra.app");
        EXPECT_EQ(pattern.port(), "");
        EXPECT_EQ(pattern.search(), "*");
        EXPECT_EQ(pattern.hash(), "*");
        // The completed pattern holds only fixed text and plain wildcards, so it has no custom
        // regex groups.
        EXPECT_FALSE(pattern.has_regexp_groups());
        struct Case {
            const char* url;
            bool matches;
        };
        const Case cases[] = {
            {"https://tovra.app/channels/@me", true},
            {"https://tovra.app", true},
            {"https://tovra.app/", true},
            {"https://tovra.app/?a=b", true},
            {"https://tovra.app/#x", true},
            {"https://TOVRA.app:443/x", true},
            {"https://user:pw@tovra.app/", true},
            {"http://tovra.app/", false},
            {"wss://tovra.app/", false},
            {"https://sub.tovra.app/", false},
            {"https://tovra.app.example/", false},
            {"https://tovra.apps/", false},
            {"https://tovra.app:8443/", false},
            {"https://xtovra.app/", false},
        };
        for (const Case& c : cases) {
            const auto url = Url::parse(c.url);
            ASSERT_TRUE(url.has_value()) << c.url;
            // Testing a parsed Url, testing the raw string and exec must all agree on each case.
            EXPECT_EQ(pattern.test(*url), c.matches) << c.url;
            EXPECT_EQ(pattern.test(c.url), c.matches) << c.url;
            EXPECT_EQ(pattern.exec(*url).has_value(), c.matches) << c.url;
        }
    }
}

// For each pattern and URL, matching a parsed Url must give the same answer and captures as
// matching its text.
TEST(UrlPattern, UrlMatchingAgreesWithStringMatching) {
    const char* patterns[] = {"https://*.example.com/books/:id(\\d+)", "http{s}?://:host/*",
                              "https://example.com/:a/:b?", "data\\:*"};
    const char* urls[] = {"https://a.example.com/books/12",
                          "https://a.example.com/books/x",
                          "http://h/any/path",
                          "https://example.com/x",
                          "https://example.com/x/y",
                          "https://example.com/x/y/z",
                          "data:text/plain,hi",
                          "https://example.com:81/x/y"};
    for (const char* text : patterns) {
        const auto pattern = UrlPattern::create(text);
        ASSERT_TRUE(pattern.has_value()) << text << ": " << pattern.error().message();
        for (const char* url_text : urls) {
            const auto url = Url::parse(url_text);
            ASSERT_TRUE(url.has_value());
            const auto by_string = pattern->exec(url_text);
            const auto by_url = pattern->exec(*url);
            ASSERT_EQ(by_string.has_value(), by_url.has_value()) << text << " " << url_text;
            EXPECT_EQ(pattern->test(*url), by_url.has_value());
            if (by_url) {
                EXPECT_EQ(by_url->pathname, by_string->pathname);
                EXPECT_EQ(by_url->hostname, by_string->hostname);
                ASSERT_EQ(by_url->inputs.size(), 1U);
                // exec on a parsed Url records exactly one input: the URL's serialized href.
                EXPECT_EQ(std::get<std::string>(by_url->inputs[0]), url->href());
            }
        }
    }
}

// Named groups keep their names, and the anonymous wildcard is numbered "0". Each component lists
// its groups in the order the pattern writes them.
TEST(UrlPattern, ExecReportsGroupsInPatternOrder) {
    const auto pattern = UrlPattern::create("https://:sub.example.com/books/:id/*");
    ASSERT_TRUE(pattern.has_value());
    const auto result = pattern->exec("https://shop.example.com/books/42/cover/large");
    ASSERT_TRUE(result.has_value());
    using Groups = std::vector<std::pair<std::string, std::optional<std::string>>>;
    EXPECT_EQ(result->hostname.groups, (Groups{{"sub", "shop"}}));
    EXPECT_EQ(result->pathname.groups, (Groups{{"id", "42"}, {"0", "cover/large"}}));
    EXPECT_EQ(result->pathname.input, "/books/42/cover/large");
}

// Each text fails in a different way. The first is relative with no base, then an unknown regex
// escape, a repeated group name, a space in the host, a port above 65535, and an unclosed "{".
// Every failure must carry a message.
TEST(UrlPattern, RefusesWhatCannotBeCompiled) {
    const char* invalid[] = {"/relative/without/base",      "https://example.com/(\\H)",
                             "https://example.com/:id/:id", "https://exa mple.com/",
                             "https://example.com:99999/",  "https://example.com/{a"};
    for (const char* text : invalid) {
        const auto pattern = UrlPattern::create(text);
        EXPECT_FALSE(pattern.has_value()) << text;
        if (!pattern) {
            EXPECT_FALSE(pattern.error().message().empty());
        }
    }
    // The same kind of relative text succeeds once a base URL supplies the components it lacks.
    EXPECT_TRUE(UrlPattern::create("/relative", "https://example.com").has_value());
}

TEST(UrlPattern, MalformedUtf8IsReadAsReplacementCharacters) {
    // The byte 0xFF cannot appear in valid UTF-8.
    const auto pattern = UrlPattern::create(UrlPatternInit{.pathname = std::string("/a\xFF")});
    ASSERT_TRUE(pattern.has_value());
    // The invalid byte is read as U+FFFD, whose UTF-8 bytes EF BF BD are then percent-encoded in
    // the pathname.
    EXPECT_EQ(pattern->pathname(), "/a%EF%BF%BD");
    EXPECT_TRUE(pattern->test(UrlPatternInit{.pathname = std::string("/a\xFF")}));
    // The truncated sequence "\xC3" after ":" becomes U+FFFD, which cannot form a group name, so
    // creation fails.
    EXPECT_FALSE(UrlPattern::create(std::string("https://:\xC3/")).has_value());
}

TEST(UrlPattern, CopiesShareTheCompiledPatternAndOutliveTheOriginal) {
    std::optional<UrlPattern> copy;
    {
        auto pattern = UrlPattern::create("https://example.com/:id(\\d+)");
        ASSERT_TRUE(pattern.has_value());
        // The copy is taken while the original exists. The original is destroyed at the closing
        // brace, before the copy is used.
        copy = *pattern;
    }
    EXPECT_TRUE(copy->test("https://example.com/7"));
    EXPECT_FALSE(copy->test("https://example.com/x"));
}

TEST(UrlPattern, MatchesConcurrentlyFromManyThreads) {
    const auto pattern = UrlPattern::create("https://:sub(\\w+).example.com/:id(\\d+)/*");
    ASSERT_TRUE(pattern.has_value());
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                // Each thread uses distinct ids: thread 3, iteration 5 gives "30005". A capture
                // leaking from another thread would therefore show up as a mismatch.
                const std::string id = std::to_string(t * 10000 + i);
                const std::string sub = "s" + std::to_string(t);
                const auto result =
                    pattern->exec("https://" + sub + ".example.com/" + id + "/rest");
                if (!result || result->pathname.groups.at(0).second != id ||
                    result->hostname.groups.at(0).second != sub ||
                    pattern->test("https://" + sub + ".example.com/x/rest")) {
                    ++wrong;
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
