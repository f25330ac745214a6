#include "weft/acl/glob_pattern.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using namespace std::string_view_literals;

struct MatchCase {
    std::string_view pattern;
    std::string_view label;
    bool matches;
};

class GlobMatch : public testing::TestWithParam<MatchCase> {};

TEST_P(GlobMatch, MatchesWholeLabelCaseSensitively) {
    const MatchCase& c = GetParam();
    const auto pattern = weft::GlobPattern::compile(c.pattern);
    ASSERT_TRUE(pattern) << pattern.error().message();
    EXPECT_EQ(pattern->matches(c.label), c.matches)
        << "pattern \"" << c.pattern << "\" label \"" << c.label << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Labels, GlobMatch,
    testing::Values(
        // A literal pattern matches its own text and nothing else.
        MatchCase{"main", "main", true}, MatchCase{"main", "Main", false},
        MatchCase{"main", "MAIN", false}, MatchCase{"main", "main ", false},
        MatchCase{"main", " main", false}, MatchCase{"main", "mai", false},
        MatchCase{"main", "mainwindow", false}, MatchCase{"main", "", false},
        // A NUL inside the label must not let fnmatch(3) see only "main".
        MatchCase{"main", "main\0evil"sv, false}, MatchCase{"*", "a\0b"sv, false},
        // Wildcards and bracket expressions.
        MatchCase{"*", "", true}, MatchCase{"*", "anything at all", true},
        MatchCase{"main-*", "main-2", true}, MatchCase{"main-*", "main", false},
        MatchCase{"ma?n", "main", true}, MatchCase{"ma?n", "man", false},
        MatchCase{"[mn]ain", "nain", true}, MatchCase{"[!m]ain", "main", false},
        MatchCase{"[]x]", "]", true}, MatchCase{"[[:digit:]]", "7", true},
        MatchCase{"[a-c]*", "b", true}, MatchCase{"[a-c]*", "B", false},
        // An escaped wildcard is literal.
        MatchCase{"\\*", "*", true}, MatchCase{"\\*", "x", false},
        // Labels are not paths or file names: '/' and a leading '.' are ordinary characters.
        MatchCase{"*", "a/b", true}, MatchCase{"*", ".hidden", true},
        // Long labels (beyond the on-stack copy) match too.
        MatchCase{
            "w*z",
            "wxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxz",
            true}));

TEST(GlobPattern, KeepsItsText) {
    EXPECT_EQ(weft::GlobPattern::compile("main")->text(), "main");
}

TEST(GlobPattern, RejectsWhatFnmatchWouldMisread) {
    for (const std::string_view bad :
         {"[ab"sv, "main["sv, "[!"sv, "[[:alpha:"sv, "[[:alpha:]"sv, "ab\\"sv, "ma\0in"sv}) {
        const auto pattern = weft::GlobPattern::compile(bad);
        ASSERT_FALSE(pattern) << "accepted \"" << bad << "\"";
        EXPECT_TRUE(pattern.error().message().starts_with("invalid glob pattern \""));
    }
}

}  // namespace
