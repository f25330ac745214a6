// The ECMAScript ("v" flag) to PCRE2 translation, checked by matching: each row is a case
// where the two dialects would disagree if the expression were handed to PCRE2 unchanged.

#include "weft/url_pattern/ecmascript_regexp.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "weft/url_pattern/pcre2_regex.hpp"

namespace {

using weft::url_pattern_detail::Pcre2Regex;
using weft::url_pattern_detail::translate_ecmascript_regexp;

std::optional<Pcre2Regex> compile(const std::string& source, bool ignore_case) {
    auto translated = translate_ecmascript_regexp(source, ignore_case);
    if (!translated) {
        return std::nullopt;
    }
    auto regex = Pcre2Regex::compile(translated->pattern, ignore_case, translated->group_count);
    if (!regex) {
        ADD_FAILURE() << source << " translated to " << translated->pattern
                      << " which PCRE2 refuses: " << regex.error().message();
        return std::nullopt;
    }
    return std::move(*regex);
}

struct MatchCase {
    const char* source;
    const char* subject;
    bool ignore_case;
    bool matches;
};

TEST(EcmascriptRegexp, MatchesLikeEcmascript) {
    const MatchCase cases[] = {
        // "." and "$" use ECMAScript's line terminators; "$" is the very end.
        {"^.$", "\n", false, false},
        {"^.$", "\r", false, false},
        {"^.$", "\u2028", false, false},
        {"^.$", "\u00e9", false, true},
        {"^.$", "\U0001F600", false, true},
        {"^(?s:.)$", "\n", false, true},
        {"^a$", "a\n", false, false},
        {"^(?m:a$)", "a\nb", false, true},
        {"^(?m:^b)", "a\nb", false, false},
        // \s is ECMAScript's white space; \d and \w stay ASCII.
        {"^\\s$", "\u00a0", false, true},
        {"^\\s$", "\ufeff", false, true},
        {"^\\S$", "\u00a0", false, false},
        {"^\\d$", "\u0663", false, false},
        {"^\\w$", "\u00e9", false, false},
        // Class set syntax.
        {"^[[a-z]--a]$", "a", false, false},
        {"^[[a-z]--a]$", "b", false, true},
        {"^[\\d&&[0-1]]$", "1", false, true},
        {"^[\\d&&[0-1]]$", "2", false, false},
        {"^[\\q{abc|d}x]$", "abc", false, true},
        {"^[\\q{abc|d}x]$", "d", false, true},
        {"^[\\q{abc|d}x]$", "ab", false, false},
        {"^[^\\d]$", "1", false, false},
        {"^[^]$", "\n", false, true},
        {"^[]$", "", false, false},
        {"^[\\s--\\n]$", "\n", false, false},
        {"^[\\s--\\n]$", " ", false, true},
        // Escapes.
        {"^\\u{1F600}$", "\U0001F600", false, true},
        {"^\\uD83D\\uDE00$", "\U0001F600", false, true},
        {"^\\x41\\cJ\\0$", std::string("A\n\0", 3).c_str(), false, true},
        {"^\\/\\.$", "/.", false, true},
        // Unicode properties, with ECMAScript's names.
        {"^\\p{Lu}$", "\u00c9", false, true},
        {"^\\p{Letter}$", "a", false, true},
        {"^\\p{Script=Greek}$", "\u03b1", false, true},
        {"^\\p{sc=Greek}$", "a", false, false},
        {"^\\P{L}$", "1", false, true},
        // Case folding is Unicode's, \w included.
        {"^[a-z]$", "K", true, true},
        {"^k$", "\u212a", true, true},
        {"^\\w$", "\u212a", true, true},
        {"^(?i:a)b$", "Ab", false, true},
        {"^(?i:a)b$", "AB", false, false},
        // Backreferences: named, duplicate names, and to a group that did not take part.
        {"^(?<year>\\d{4})-\\k<year>$", "2020-2020", false, true},
        {"^(?<year>\\d{4})-\\k<year>$", "2020-2021", false, false},
        {"^(?:(?<a>x)|(?<a>y))\\k<a>$", "yy", false, true},
        {"^(?:(?<a>x)|(?<a>y))\\k<a>$", "yx", false, false},
        {"^(?:(a)|b)\\1$", "b", false, true},
        {"^\\1(a)$", "a", false, true},
        // Quantifiers.
        {"^a{2,3}$", "aaa", false, true},
        {"^a{2,3}$", "aaaa", false, false},
        {"^a{2,}?$", "aaaa", false, true},
    };
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(c.source);
        const auto regex = compile(c.source, c.ignore_case);
        ASSERT_TRUE(regex.has_value());
        const std::string subject = std::string(c.source) == "^\\x41\\cJ\\0$"
                                        ? std::string("A\n\0", 3)
                                        : std::string(c.subject);
        EXPECT_EQ(regex->matches(subject), c.matches) << "subject: " << subject;
    }
}

TEST(EcmascriptRegexp, EmptyIterationsPastTheMinimumAreRejected) {
    // ECMAScript never takes an empty iteration of a group past its minimum: the group's
    // other alternatives are tried first, else the group stays unset.
    struct Case {
        const char* source;
        const char* subject;
        std::vector<std::optional<std::string>> groups;
    };
    const Case cases[] = {
        {"^(.*)(.*)?$", "foobar", {"foobar", std::nullopt}},
        {"^(a*)?$", "", {std::nullopt}},
        {"^(|a)?(a?)$", "a", {"a", ""}},
        {"^(?:(a)|b)*?$", "", {std::nullopt}},
        {"^(a*){0,2}$", "aa", {"aa"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const auto regex = compile(c.source, false);
        ASSERT_TRUE(regex.has_value());
        std::vector<std::optional<std::string_view>> groups;
        const bool matched = regex->match(c.subject, groups);
        if (c.groups.empty()) {
            EXPECT_FALSE(matched);
            continue;
        }
        ASSERT_TRUE(matched);
        ASSERT_EQ(groups.size(), c.groups.size());
        for (std::size_t i = 0; i < groups.size(); ++i) {
            EXPECT_EQ(groups[i].has_value(), c.groups[i].has_value()) << "group " << i + 1;
            if (groups[i] && c.groups[i]) {
                EXPECT_EQ(*groups[i], *c.groups[i]) << "group " << i + 1;
            }
        }
    }
}

TEST(EcmascriptRegexp, RejectsWhatEcmascriptRejects) {
    const char* const invalid[] = {
        "(?R)",  // PCRE2 recursion
        "\\H",   // PCRE2 escape, identity escape of a letter in ECMAScript
        "\\m",
        "\\-",  // only syntax characters and "/" may be escaped outside a class
        "a{2,1}",
        "{",
        "a}",
        "]",
        "a**",
        "(?=a)*",
        "(?<n>a)(?<n>b)",
        "(?<n>a)|(?:(?<n>b)(?<n>c))",
        "\\k<x>",
        "(a)\\2",
        "\\00",
        "\\x4",
        "\\u{110000}",
        "\\c1",
        "[a-]",
        "[z-a]",
        "[(]",
        "[a&&&b]",
        "[a--b&&c]",
        "[ab&&c]",
        "[!!]",
        "[^\\q{ab}]",
        "\\p{Greek}",  // a script needs Script= in ECMAScript
        "\\p{RGI_Emoji}",
        "(?ii:a)",
        "(?i-i:a)",
        "(?-:a)",
        "(?x:a)",
        "(",
        "a)",
    };
    for (const char* source : invalid) {
        EXPECT_FALSE(translate_ecmascript_regexp(source).has_value()) << source;
    }
    EXPECT_TRUE(translate_ecmascript_regexp("(?<n>a)|(?<n>b)").has_value());
    EXPECT_TRUE(translate_ecmascript_regexp("[\\&\\-\\!]").has_value());
}

}  // namespace

namespace {

TEST(EcmascriptRegexp, LongSubjectsOutgrowingTheJitStackStillMatch) {
    const auto regex = compile("^(?:(a)|b)*$", false);
    ASSERT_TRUE(regex.has_value());
    const std::string subject(20000, 'a');
    std::vector<std::optional<std::string_view>> groups;
    ASSERT_TRUE(regex->match(subject, groups));
    ASSERT_EQ(groups.size(), 1U);
    EXPECT_EQ(groups[0], "a");
}

}  // namespace
