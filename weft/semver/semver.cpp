/*
 * Parses, prints and orders semantic versions. `parse` splits the text from the outside in: the
 * build identifiers after the first "+", then the pre-release after the first "-" of what remains,
 * then exactly three dot-separated numbers. Identifiers stay as strings. Numeric ones are compared
 * by digit count once their leading zeros are dropped, so they never overflow.
 * `compare_precedence` drives `==` and `<=>`, which ignore build metadata. `compare_with_build`
 * breaks their ties on the build identifiers.
 */
#include "weft/semver/semver.hpp"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace weft {
namespace {

bool is_digit(char c) noexcept {
    return c >= '0' && c <= '9';
}

bool is_identifier_char(char c) noexcept {
    return is_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-';
}

// True for an empty view, so `parse_number` checks for emptiness first. Under
// `compare_identifier`, an empty identifier in a hand-built value counts as numeric.
bool all_digits(std::string_view s) noexcept {
    return std::ranges::all_of(s, is_digit);
}

Error invalid(std::string_view text, std::string_view why) {
    std::string message = "invalid semantic version \"";
    message += text;
    message += "\": ";
    message += why;
    return Error(std::move(message));
}

// One of major, minor and patch: "0" or digits without a leading zero, at most 2^64 - 1.
Result<std::uint64_t> parse_number(std::string_view whole, std::string_view part,
                                   std::string_view name) {
    if (part.empty() || !all_digits(part)) {
        return std::unexpected(invalid(whole, std::string(name) + " version is not a number"));
    }
    if (part.size() > 1 && part.front() == '0') {
        return std::unexpected(invalid(whole, std::string(name) + " version has a leading zero"));
    }
    // The guard keeps value * 10 + digit within UINT64_MAX. For example, "18446744073709551616"
    // reaches value 1844674407370955161 with digit 6. (UINT64_MAX - 6) / 10 is
    // 1844674407370955160, so it fails. With a final digit of 5 the bound is 1844674407370955161,
    // and the result is exactly UINT64_MAX.
    std::uint64_t value = 0;
    for (const char c : part) {
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (value > (UINT64_MAX - digit) / 10) {
            return std::unexpected(invalid(whole, std::string(name) + " version is too large"));
        }
        value = value * 10 + digit;
    }
    return value;
}

// Dot-separated identifiers of a pre-release (`numeric_no_leading_zero`) or of build metadata.
Result<std::vector<std::string>> parse_identifiers(std::string_view whole, std::string_view part,
                                                   bool numeric_no_leading_zero,
                                                   std::string_view name) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        // Each pass takes the text up to the next dot. A leading, doubled or trailing dot ("a..b",
        // "a.") yields an empty identifier and fails.
        const std::size_t dot = part.find('.', start);
        const std::string_view id = part.substr(
            start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (id.empty()) {
            return std::unexpected(
                invalid(whole, std::string("empty ") + std::string(name) + " identifier"));
        }
        if (!std::ranges::all_of(id, is_identifier_char)) {
            return std::unexpected(
                invalid(whole, std::string(name) + " identifier may hold only [0-9A-Za-z-]"));
        }
        // Only all-digit identifiers are checked, so "0a" is accepted. Build identifiers skip the
        // check entirely, so "01" is valid there.
        if (numeric_no_leading_zero && id.size() > 1 && id.front() == '0' && all_digits(id)) {
            return std::unexpected(invalid(whole, std::string("numeric ") + std::string(name) +
                                                      " identifier has a leading zero"));
        }
        out.emplace_back(id);
        if (dot == std::string_view::npos) {
            break;
        }
        start = dot + 1;
    }
    return out;
}

// "000" and "0" both become empty, and so compare as equal zeros.
std::string_view without_leading_zeros(std::string_view s) noexcept {
    const std::size_t first = s.find_first_not_of('0');
    return first == std::string_view::npos ? std::string_view{} : s.substr(first);
}

// SemVer 2.0.0 identifier order: numeric identifiers by value (digit strings of any length),
// below every alphanumeric one, which compare by ASCII order. With `by_text_on_tie`, equal
// numbers spelt differently ("01", "1") are ordered by their text.
std::strong_ordering compare_identifier(std::string_view a, std::string_view b,
                                        bool by_text_on_tie) noexcept {
    const bool a_numeric = all_digits(a);
    const bool b_numeric = all_digits(b);
    if (a_numeric && b_numeric) {
        const std::string_view av = without_leading_zeros(a);
        const std::string_view bv = without_leading_zeros(b);
        // Without leading zeros, a longer digit string is the larger number ("10" > "9"). At equal
        // length, text order matches numeric order.
        if (const auto by_length = av.size() <=> bv.size(); by_length != 0) {
            return by_length;
        }
        if (const auto by_digits = av.compare(bv) <=> 0; by_digits != 0) {
            return by_digits;
        }
        // For example, "01" against "1": the values tie, and the text puts "01" first because '0'
        // < '1'.
        return by_text_on_tie ? a.compare(b) <=> 0 : std::strong_ordering::equal;
    }
    if (a_numeric != b_numeric) {
        return a_numeric ? std::strong_ordering::less : std::strong_ordering::greater;
    }
    return a.compare(b) <=> 0;
}

// Identifier by identifier; when one list is a prefix of the other, the shorter ranks lower.
std::strong_ordering compare_identifiers(const std::vector<std::string>& a,
                                         const std::vector<std::string>& b,
                                         bool by_text_on_tie) noexcept {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (const auto c = compare_identifier(a[i], b[i], by_text_on_tie); c != 0) {
            return c;
        }
    }
    // With all shared identifiers equal, ["alpha"] ranks below ["alpha", "1"].
    return a.size() <=> b.size();
}

std::strong_ordering compare_precedence(const SemVer& a, const SemVer& b) noexcept {
    if (const auto c = a.major <=> b.major; c != 0) {
        return c;
    }
    if (const auto c = a.minor <=> b.minor; c != 0) {
        return c;
    }
    if (const auto c = a.patch <=> b.patch; c != 0) {
        return c;
    }
    // A pre-release ranks below the release it leads up to.
    if (a.pre.empty() != b.pre.empty()) {
        // For example, 1.0.0-rc.1 < 1.0.0.
        return a.pre.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
    }
    return compare_identifiers(a.pre, b.pre, false);
}

void append_joined(std::string& out, const std::vector<std::string>& ids) {
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i != 0) {
            out += '.';
        }
        out += ids[i];
    }
}

}  // namespace

Result<SemVer> SemVer::parse(std::string_view text) {
    std::string_view rest = text;
    SemVer v;

    // The "+" is found first, over the whole text, because build metadata may itself hold "-"
    // ("1.0.0+a-b"). The "-" search then sees only the part before "+".
    if (const std::size_t plus = rest.find('+'); plus != std::string_view::npos) {
        auto build = parse_identifiers(text, rest.substr(plus + 1), false, "build");
        if (!build) {
            return std::unexpected(std::move(build.error()));
        }
        v.build = std::move(*build);
        rest = rest.substr(0, plus);
    }
    // The core holds no "-", so the first one starts the pre-release, which may hold more.
    if (const std::size_t dash = rest.find('-'); dash != std::string_view::npos) {
        auto pre = parse_identifiers(text, rest.substr(dash + 1), true, "pre-release");
        if (!pre) {
            return std::unexpected(std::move(pre.error()));
        }
        v.pre = std::move(*pre);
        rest = rest.substr(0, dash);
    }

    const std::size_t dot1 = rest.find('.');
    const std::size_t dot2 = dot1 == std::string_view::npos ? dot1 : rest.find('.', dot1 + 1);
    if (dot2 == std::string_view::npos || rest.find('.', dot2 + 1) != std::string_view::npos) {
        return std::unexpected(invalid(text, "expected major.minor.patch"));
    }
    auto major = parse_number(text, rest.substr(0, dot1), "major");
    if (!major) {
        return std::unexpected(std::move(major.error()));
    }
    auto minor = parse_number(text, rest.substr(dot1 + 1, dot2 - dot1 - 1), "minor");
    if (!minor) {
        return std::unexpected(std::move(minor.error()));
    }
    auto patch = parse_number(text, rest.substr(dot2 + 1), "patch");
    if (!patch) {
        return std::unexpected(std::move(patch.error()));
    }
    // Fields are assigned only once all three numbers parse, so a failure never yields a partly
    // filled value.
    v.major = *major;
    v.minor = *minor;
    v.patch = *patch;
    return v;
}

std::string SemVer::to_string() const {
    std::string out = std::to_string(major);
    out += '.';
    out += std::to_string(minor);
    out += '.';
    out += std::to_string(patch);
    if (!pre.empty()) {
        out += '-';
        append_joined(out, pre);
    }
    if (!build.empty()) {
        out += '+';
        append_joined(out, build);
    }
    return out;
}

// Precedence is strong over the fields it reads, but it ignores `build`. Reporting it as weak
// admits unequal-looking values that rank the same.
std::weak_ordering operator<=>(const SemVer& a, const SemVer& b) noexcept {
    return compare_precedence(a, b);
}

bool operator==(const SemVer& a, const SemVer& b) noexcept {
    return compare_precedence(a, b) == 0;
}

// Used where a release that only adds build metadata must rank newer. The text tie-break makes
// `equal` mean the two versions print the same.
std::strong_ordering compare_with_build(const SemVer& a, const SemVer& b) noexcept {
    if (const auto c = compare_precedence(a, b); c != 0) {
        return c;
    }
    return compare_identifiers(a.build, b.build, true);
}

}  // namespace weft
