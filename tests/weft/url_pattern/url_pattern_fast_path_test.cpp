// Plain-text and wildcard components are matched without a regular expression, and
// matching a parsed URL against such a pattern allocates nothing.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "weft/url_pattern/canonicalize.hpp"
#include "weft/url_pattern/component.hpp"
#include "weft/url_pattern/url_pattern.hpp"

namespace {
// Counts calls that reach the replaced global operator new. Relaxed ordering is enough because the
// test reads the total on one thread, before and after a loop.
std::atomic<long> allocations{0};
}  // namespace

// Counting replacements of the global allocation functions for this program. (Not inlined:
// GCC would otherwise see free() meet memory from operator new and warn.)
[[gnu::noinline]] void* operator new(std::size_t size) {
    // The count goes up before the allocation, so a request that then throws bad_alloc is still
    // counted.
    allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null. Asking for one byte keeps a zero-size request from being taken
    // for a failure and throwing.
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
// Every block comes from malloc in the replacement above, so both delete forms must release it
// with free.
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
// The sized form ignores the size, because free does not need it.
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using weft::Url;
using weft::UrlPattern;
using weft::UrlPatternInit;
using namespace weft::url_pattern_detail;

TEST(UrlPatternFastPath, TextAndTrailingWildcardComponentsNeedNoRegex) {
    struct Case {
        const char* pattern;
        PatternOptions options;
        Component::Kind kind;
        const char* literal;
    };
    const Case cases[] = {
        {"*", pathname_options, Component::Kind::literal_wildcard, ""},
        {"/*", pathname_options, Component::Kind::literal_wildcard, "/"},
        {"/books/*", pathname_options, Component::Kind::literal_wildcard, "/books/"},
        {"/books", pathname_options, Component::Kind::exact, "/books"},
        {"", pathname_options, Component::Kind::exact, ""},
        {"(.*)", pathname_options, Component::Kind::literal_wildcard, ""},
        {"/:id", pathname_options, Component::Kind::regex, ""},
        {"/*/x", pathname_options, Component::Kind::regex, ""},
        {"/*?", pathname_options, Component::Kind::regex, ""},
        {"/(\\d+)", pathname_options, Component::Kind::regex, ""},
    };
    for (const Case& c : cases) {
        auto component = Component::compile(c.pattern, canonicalize_pathname, c.options);
        ASSERT_TRUE(component.has_value()) << c.pattern;
        EXPECT_EQ(component->kind(), c.kind) << c.pattern;
        // literal() is compared only for the two kinds that match without the regex engine.
        if (c.kind != Component::Kind::regex) {
            EXPECT_EQ(component->literal(), c.literal) << c.pattern;
        }
    }
    // Case-insensitive letters go to PCRE2 (the Kelvin sign matches "k").
    PatternOptions ignore_case = pathname_options;
    // With ignore_case set, letters need Unicode case folding, which the fast path does not do.
    ignore_case.ignore_case = true;
    auto folded = Component::compile("/k", canonicalize_pathname, ignore_case);
    ASSERT_TRUE(folded.has_value());
    EXPECT_EQ(folded->kind(), Component::Kind::regex);
    auto digits = Component::compile("/1/*", canonicalize_pathname, ignore_case);
    ASSERT_TRUE(digits.has_value());
    EXPECT_EQ(digits->kind(), Component::Kind::literal_wildcard);
}

// The fast wildcard must accept and reject exactly what ".*" after the prefix would, and must
// report the same group.
TEST(UrlPatternFastPath, WildcardMatchesLikeItsRegex) {
    // ".*" stops at line terminators; the fast path must too.
    auto component = Component::compile("/*", canonicalize_pathname, pathname_options);
    ASSERT_TRUE(component.has_value());
    EXPECT_TRUE(component->matches("/a/b"));
    EXPECT_TRUE(component->matches("/"));
    // The empty string lacks the "/" prefix, so it fails even though the bare "*" could match
    // nothing.
    EXPECT_FALSE(component->matches(""));
    // A newline and U+2028 (next line) are line terminators, which "." does not match, so any text
    // holding one is rejected.
    EXPECT_FALSE(component->matches("/a\nb"));
    EXPECT_FALSE(component->matches("/a\u2028"));
    const auto result = component->exec("/a/b");
    ASSERT_TRUE(result.has_value());
    // The wildcard is the single group, named "0". It holds the text after the prefix: "/a/b"
    // without "/" gives "a/b".
    ASSERT_EQ(result->groups.size(), 1U);
    EXPECT_EQ(result->groups[0].first, "0");
    EXPECT_EQ(result->groups[0].second, "a/b");
}

TEST(UrlPatternFastPath, TestingAParsedUrlAllocatesNothing) {
    auto init = UrlPattern::parse_constructor_string("https://tovra.app");
    ASSERT_TRUE(init.has_value());
    // The pattern is completed as the access table completes an origin, so every component but
    // protocol, host and port is a bare wildcard.
    init->pathname = "*";
    init->search = "*";
    init->hash = "*";
    const auto origin = UrlPattern::create(*init);
    ASSERT_TRUE(origin.has_value());
    const auto with_path = UrlPattern::create("https://tovra.app/*");
    ASSERT_TRUE(with_path.has_value());
    const auto granted =
        Url::parse("https://tovra.app/channels/@me/123456789012345678?query=long-enough#frag");
    const auto other_port = Url::parse("https://tovra.app:8443/channels/@me");
    const auto other_host = Url::parse("https://a-much-longer-subdomain.tovra.app/channels/@me");
    ASSERT_TRUE(granted && other_port && other_host);

    // The patterns and URLs are built before this snapshot, so only the test() calls in the loop
    // are counted.
    const long before = allocations.load();
    bool all_right = true;
    for (int i = 0; i < 1000; ++i) {
        // && stops at the first false. Once all_right is false, later passes skip the calls, and
        // EXPECT_TRUE still reports the failure.
        all_right = all_right && origin->test(*granted) && with_path->test(*granted) &&
                    !origin->test(*other_port) && !with_path->test(*other_host);
    }
    const long during = allocations.load() - before;
    EXPECT_TRUE(all_right);
    EXPECT_EQ(during, 0);
    // The counter does see allocations: exec() builds its result.
    const long before_exec = allocations.load();
    EXPECT_TRUE(origin->exec(*granted).has_value());
    // This shows the counter is live, so the zero above cannot come from the replacement being
    // bypassed.
    EXPECT_GT(allocations.load(), before_exec);
}

}  // namespace
