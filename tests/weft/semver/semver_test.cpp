/*
 * Tests SemVer parsing, printing and ordering. Valid texts must parse and print back unchanged,
 * and invalid ones must fail with a message. Precedence must follow the published order while
 * ignoring build metadata. compare_with_build is checked as a total order that uses build metadata
 * only to break a precedence tie. The helper v parses text and reports a failure without stopping
 * the test.
 */
#include "weft/semver/semver.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using weft::SemVer;

// gtest builds the streamed message only on failure, so error() is read only when parsing failed.
// A default SemVer is then returned so the caller can keep going.
SemVer v(std::string_view text) {
    auto parsed = SemVer::parse(text);
    EXPECT_TRUE(parsed.has_value()) << text << ": " << parsed.error().message();
    return parsed.value_or(SemVer{});
}

TEST(SemVerParse, AcceptsTheGrammarAndPrintsItBack) {
    // Each text is already canonical, so printing gives it back unchanged.
    const std::vector<std::string_view> valid = {
        "0.0.4",
        "1.2.3",
        "10.20.30",
        "1.1.2-prerelease+meta",
        "1.1.2+meta",
        "1.1.2+meta-valid",
        "1.0.0-alpha",
        "1.0.0-beta",
        "1.0.0-alpha.beta",
        "1.0.0-alpha.beta.1",
        "1.0.0-alpha.1",
        "1.0.0-alpha0.valid",
        "1.0.0-alpha.0valid",
        "1.0.0-alpha-a.b-c-somethinglong+build.1-aef.1-its-okay",
        "1.0.0-rc.1+build.1",
        "2.0.0-rc.1+build.123",
        "1.2.3-beta",
        "10.2.3-DEV-SNAPSHOT",
        "1.2.3-SNAPSHOT-123",
        "2.0.0+build.1848",
        "2.0.1-alpha.1227",
        "1.0.0-alpha+beta",
        "1.2.3----RC-SNAPSHOT.12.9.1--.12+788",
        "1.2.3----R-S.12.9.1--.12+meta",
        "1.2.3----RC-SNAPSHOT.12.9.1--.12",
        "1.0.0+0.build.1-rc.10000aaa-kk-0.1",
        "1.0.0-0A.is.legal",
        "1.0.0+001",                        // leading zeros are allowed in build metadata
        "1.0.0-x.99999999999999999999999",  // pre-release numbers are not limited to 64 bits
        "18446744073709551615.18446744073709551615.18446744073709551615",
    };
    // ASSERT stops at the first text that fails to parse, because printing a missing value would
    // mean nothing.
    for (const auto text : valid) {
        auto parsed = SemVer::parse(text);
        ASSERT_TRUE(parsed.has_value()) << text << ": " << parsed.error().message();
        EXPECT_EQ(parsed->to_string(), text);
    }
}

TEST(SemVerParse, SplitsTheParts) {
    // Pre-release and build parts are split at dots, with hyphens kept inside an identifier. 007
    // stays as written in build metadata, where leading zeros are allowed.
    const SemVer a = v("1.0.0-alpha-a.b-c.7+build.1-aef.007");
    EXPECT_EQ(a.major, 1U);
    EXPECT_EQ(a.minor, 0U);
    EXPECT_EQ(a.patch, 0U);
    EXPECT_EQ(a.pre, (std::vector<std::string>{"alpha-a", "b-c", "7"}));
    EXPECT_EQ(a.build, (std::vector<std::string>{"build", "1-aef", "007"}));

    const SemVer b = v("1.0.5");
    EXPECT_TRUE(b.pre.empty());
    EXPECT_TRUE(b.build.empty());
    EXPECT_EQ(b.patch, 5U);
}

TEST(SemVerParse, RejectsWhatTheGrammarDoesNot) {
    // Covers missing or extra core parts and leading zeros in numeric core parts and numeric
    // pre-release identifiers. It also covers empty identifiers, leading or trailing characters
    // such as v or whitespace, a second plus, non-ASCII bytes, and core numbers past 2^64 - 1.
    const std::vector<std::string_view> invalid = {
        "",
        "1",
        "1.2",
        "1.2.3.4",
        "1.2.3-0123",
        "1.2.3-0123.0123",
        "1.1.2+.123",
        "+invalid",
        "-invalid",
        "-invalid+invalid",
        "-invalid.01",
        "alpha",
        "alpha.beta",
        "alpha.beta.1",
        "alpha.1",
        "alpha+beta",
        "alpha_beta",
        "alpha.",
        "alpha..",
        "beta",
        "1.0.0-alpha_beta",
        "-alpha.",
        "1.0.0-alpha..",
        "1.0.0-alpha..1",
        "1.0.0-alpha...1",
        "1.0.0-alpha....1",
        "1.0.0-alpha.....1",
        "1.0.0-alpha......1",
        "1.0.0-alpha.......1",
        "01.1.1",
        "1.01.1",
        "1.1.01",
        "1.2.3.DEV",
        "1.2-SNAPSHOT",
        "1.2.31.2.3----RC-SNAPSHOT.12.09.1--..12+788",
        "1.2-RC-SNAPSHOT",
        "-1.0.3-gamma+b7718",
        "+justmeta",
        "9.8.7+meta+meta",
        "9.8.7-whatever+meta+meta",
        "99999999999999999999999.999999999999999999.99999999999999999----RC-SNAPSHOT.12.09.1-------"
        "-------------------------..12",
        "1.2.3-",
        "1.2.3+",
        "1.2.3-+meta",
        "1.2.3-a.",
        "1.2.3+a.",
        "1.2.3-00",
        "v1.2.3",
        " 1.2.3",
        "1.2.3 ",
        "1.2.3\n",
        "1..3",
        ".2.3",
        "1.2.",
        "1.2.3-\xce\xb1",  // non-ASCII identifier
        "1.2.3+b\xc3\xa9ta",
        "1.+2.3",
        "18446744073709551616.0.0",  // one more than 2^64 - 1
        "0.18446744073709551616.0",
        "0.0.99999999999999999999",
    };
    for (const auto text : invalid) {
        auto parsed = SemVer::parse(text);
        // parsed->to_string() is streamed only when the expectation fails, which happens only when
        // parsing succeeded, so no empty value is read.
        EXPECT_FALSE(parsed.has_value()) << '"' << text << "\" parsed as " << parsed->to_string();
        if (!parsed) {
            // Every rejection must also say why.
            EXPECT_FALSE(parsed.error().message().empty());
        }
    }
}

TEST(SemVerPrecedence, FollowsTheStandardsOrder) {
    // The examples of SemVer 2.0.0, items 11.2 to 11.4, in ascending order, with more cases for
    // numeric identifiers longer than 64 bits.
    const std::vector<std::string_view> ascending = {
        "0.0.0",
        "0.0.1",
        "0.9.0",
        "0.10.0",
        "1.0.0-0",
        "1.0.0-1",
        "1.0.0-2",
        "1.0.0-10",
        "1.0.0-99999999999999999999",
        "1.0.0-100000000000000000000",
        "1.0.0-alpha",
        "1.0.0-alpha.1",
        "1.0.0-alpha.beta",
        "1.0.0-beta",
        "1.0.0-beta.2",
        "1.0.0-beta.11",
        "1.0.0-rc.1",
        "1.0.0",
        "1.0.5",
        "1.0.6-rc.1",
        "1.0.6",
        "2.0.0",
        "2.1.0",
        "2.1.1",
        "18446744073709551615.0.0",
    };
    // All 625 ordered pairs are compared, so the list checks far pairs and reversed pairs, not
    // just neighbours; i <=> j gives the order each pair must have. For example,
    // 1.0.0-99999999999999999999 must rank below 1.0.0-100000000000000000000. So numeric
    // identifiers are compared by value, not as text, where 9 would beat 1.
    for (std::size_t i = 0; i < ascending.size(); ++i) {
        for (std::size_t j = 0; j < ascending.size(); ++j) {
            const SemVer a = v(ascending[i]);
            const SemVer b = v(ascending[j]);
            EXPECT_EQ(a <=> b, i <=> j) << ascending[i] << " vs " << ascending[j];
            // No entry carries build metadata, so compare_with_build must agree with <=> on every
            // pair.
            EXPECT_EQ(compare_with_build(a, b), i <=> j) << ascending[i] << " vs " << ascending[j];
            EXPECT_EQ(a == b, i == j) << ascending[i] << " vs " << ascending[j];
        }
    }
}

TEST(SemVerPrecedence, IgnoresBuildMetadata) {
    EXPECT_EQ(v("1.0.5+build.7"), v("1.0.5"));
    // <=> yields a weak_ordering: differing build metadata makes two values equivalent, and ==
    // treats them as equal too.
    EXPECT_EQ(v("1.0.5+a") <=> v("1.0.5+b"), std::weak_ordering::equivalent);
    EXPECT_EQ(v("1.0.0-rc.1+z"), v("1.0.0-rc.1+a"));
    EXPECT_LT(v("1.0.0-rc.1+z"), v("1.0.0"));
    EXPECT_LT(v("1.0.5+zzz"), v("1.0.6"));
}

TEST(SemVerCompareWithBuild, BuildMetadataDecidesATie) {
    struct Case {
        std::string_view lower;
        std::string_view higher;
    };
    // Each case is checked both ways, so the lower one must compare less and the higher one
    // greater.
    const std::vector<Case> cases = {
        {"1.0.5", "1.0.5+0"},  // none ranks below any
        {"1.0.5", "1.0.5+build"},
        {"1.0.5-rc.1", "1.0.5-rc.1+b"},
        {"1.0.5+1", "1.0.5+2"},  // numbers by value
        {"1.0.5+9", "1.0.5+10"},
        {"1.0.5+10", "1.0.5+a"},  // numeric below alphanumeric
        {"1.0.5+a", "1.0.5+b"},   // text by ASCII order
        {"1.0.5+B", "1.0.5+a"},
        {"1.0.5+a", "1.0.5+a.0"},  // a shorter list that matches ranks lower
        {"1.0.5+a.b", "1.0.5+a.b.c"},
        {"1.0.5+01", "1.0.5+1"},   // the same number spelt differently: by text
        {"1.0.5+1", "1.0.5+002"},  // ... but the value comes first
        {"1.0.5+zzz", "1.0.6"},    // precedence comes before build metadata
        {"1.0.6-rc.1+zzz", "1.0.6"},
        {"1.0.5+zzz", "1.0.6-rc.1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(compare_with_build(v(c.lower), v(c.higher)), std::strong_ordering::less)
            << c.lower << " < " << c.higher;
        EXPECT_EQ(compare_with_build(v(c.higher), v(c.lower)), std::strong_ordering::greater)
            << c.higher << " > " << c.lower;
    }
    // Equal only when every part matches, build identifiers included.
    EXPECT_EQ(compare_with_build(v("1.0.5+a.1"), v("1.0.5+a.1")), std::strong_ordering::equal);
    EXPECT_EQ(compare_with_build(v("1.0.5"), v("1.0.5")), std::strong_ordering::equal);
}

TEST(SemVer, ValuesBuiltByHandPrintAndCompare) {
    // The aggregate order is major, minor, patch, pre-release identifiers, then build identifiers.
    // Printing joins each list with dots after - and +.
    const SemVer by_hand{1, 0, 5, {}, {}};
    EXPECT_EQ(by_hand.to_string(), "1.0.5");
    EXPECT_EQ(by_hand, v("1.0.5"));
    const SemVer with_parts{2, 0, 0, {"rc", "1"}, {"sha", "5114f85"}};
    EXPECT_EQ(with_parts.to_string(), "2.0.0-rc.1+sha.5114f85");
}

}  // namespace
