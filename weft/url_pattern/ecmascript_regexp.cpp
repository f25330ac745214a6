/*
 * Translates an ECMAScript regular expression, including its class-set syntax (nested classes, &&
 * and --, \q{...}), into PCRE2 text that keeps ECMAScript's meaning on UTF-8 input. Translator
 * first pre-scans to count capturing groups and record the named ones. It then parses recursively
 * through disjunction, alternative, term, group and the escape and class readers, appending PCRE2
 * text to one output string and reporting whether each piece can match the empty string. Every
 * capture is emitted as a named group g<n> in ECMAScript order, references become \k<gn>, and
 * class contents are built as ClassSet values combined by union, intersection and difference.
 * Errors report the byte offset reached.
 */
#include "weft/url_pattern/ecmascript_regexp.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "weft/core/hex.hpp"
#include "weft/url_pattern/unicode_text.hpp"

namespace weft::url_pattern_detail {

namespace {

// ECMAScript's LineTerminator code points and its WhiteSpace plus LineTerminator set (\s).
constexpr std::string_view line_terminators = R"(\n\r\x{2028}\x{2029})";
// The set is written as a class body so that \s can join other class members; \S wraps it as
// [^...] instead.
constexpr std::string_view white_space_body =
    R"(\t\n\x{0B}\f\r\x{20}\x{A0}\x{1680}\x{2000}-\x{200A}\x{2028}\x{2029}\x{202F}\x{205F}\x{3000}\x{FEFF})";

// Deeper nesting than this is refused before it can exhaust the stack; PCRE2's own limit
// on nested parentheses is lower still.
constexpr int max_nesting = 200;

// Maps each ECMAScript General_Category name or alias to the short name PCRE2 takes inside
// \p{...}; LC and Cased_Letter become PCRE2's L&. The lookup compares names exactly, including
// case.
constexpr std::pair<std::string_view, std::string_view> general_categories[] = {
    {"C", "C"},
    {"Other", "C"},
    {"Cc", "Cc"},
    {"Control", "Cc"},
    {"cntrl", "Cc"},
    {"Cf", "Cf"},
    {"Format", "Cf"},
    {"Cn", "Cn"},
    {"Unassigned", "Cn"},
    {"Co", "Co"},
    {"Private_Use", "Co"},
    {"Cs", "Cs"},
    {"Surrogate", "Cs"},
    {"L", "L"},
    {"Letter", "L"},
    {"LC", "L&"},
    {"Cased_Letter", "L&"},
    {"Ll", "Ll"},
    {"Lowercase_Letter", "Ll"},
    {"Lm", "Lm"},
    {"Modifier_Letter", "Lm"},
    {"Lo", "Lo"},
    {"Other_Letter", "Lo"},
    {"Lt", "Lt"},
    {"Titlecase_Letter", "Lt"},
    {"Lu", "Lu"},
    {"Uppercase_Letter", "Lu"},
    {"M", "M"},
    {"Mark", "M"},
    {"Combining_Mark", "M"},
    {"Mc", "Mc"},
    {"Spacing_Mark", "Mc"},
    {"Me", "Me"},
    {"Enclosing_Mark", "Me"},
    {"Mn", "Mn"},
    {"Nonspacing_Mark", "Mn"},
    {"N", "N"},
    {"Number", "N"},
    {"Nd", "Nd"},
    {"Decimal_Number", "Nd"},
    {"digit", "Nd"},
    {"Nl", "Nl"},
    {"Letter_Number", "Nl"},
    {"No", "No"},
    {"Other_Number", "No"},
    {"P", "P"},
    {"Punctuation", "P"},
    {"punct", "P"},
    {"Z", "Z"},
    {"Separator", "Z"},
    {"Zs", "Zs"},
    {"Space_Separator", "Zs"},
    {"Pc", "Pc"},
    {"Connector_Punctuation", "Pc"},
    {"Pd", "Pd"},
    {"Dash_Punctuation", "Pd"},
    {"Pe", "Pe"},
    {"Close_Punctuation", "Pe"},
    {"Pf", "Pf"},
    {"Final_Punctuation", "Pf"},
    {"Pi", "Pi"},
    {"Initial_Punctuation", "Pi"},
    {"Po", "Po"},
    {"Other_Punctuation", "Po"},
    {"Ps", "Ps"},
    {"Open_Punctuation", "Ps"},
    {"S", "S"},
    {"Symbol", "S"},
    {"Sc", "Sc"},
    {"Currency_Symbol", "Sc"},
    {"Sk", "Sk"},
    {"Modifier_Symbol", "Sk"},
    {"Sm", "Sm"},
    {"Math_Symbol", "Sm"},
    {"So", "So"},
    {"Other_Symbol", "So"},
    {"Zl", "Zl"},
    {"Line_Separator", "Zl"},
    {"Zp", "Zp"},
    {"Paragraph_Separator", "Zp"},
};

// ECMAScript's binary Unicode properties (names and aliases).
constexpr std::string_view binary_properties[] = {"ASCII",
                                                  "ASCII_Hex_Digit",
                                                  "AHex",
                                                  "Alphabetic",
                                                  "Alpha",
                                                  "Any",
                                                  "Assigned",
                                                  "Bidi_Control",
                                                  "Bidi_C",
                                                  "Bidi_Mirrored",
                                                  "Bidi_M",
                                                  "Case_Ignorable",
                                                  "CI",
                                                  "Cased",
                                                  "Changes_When_Casefolded",
                                                  "CWCF",
                                                  "Changes_When_Casemapped",
                                                  "CWCM",
                                                  "Changes_When_Lowercased",
                                                  "CWL",
                                                  "Changes_When_NFKC_Casefolded",
                                                  "CWKCF",
                                                  "Changes_When_Titlecased",
                                                  "CWT",
                                                  "Changes_When_Uppercased",
                                                  "CWU",
                                                  "Dash",
                                                  "Default_Ignorable_Code_Point",
                                                  "DI",
                                                  "Deprecated",
                                                  "Dep",
                                                  "Diacritic",
                                                  "Dia",
                                                  "Emoji",
                                                  "Emoji_Component",
                                                  "EComp",
                                                  "Emoji_Modifier",
                                                  "EMod",
                                                  "Emoji_Modifier_Base",
                                                  "EBase",
                                                  "Emoji_Presentation",
                                                  "EPres",
                                                  "Extended_Pictographic",
                                                  "ExtPict",
                                                  "Extender",
                                                  "Ext",
                                                  "Grapheme_Base",
                                                  "Gr_Base",
                                                  "Grapheme_Extend",
                                                  "Gr_Ext",
                                                  "Hex_Digit",
                                                  "Hex",
                                                  "IDS_Binary_Operator",
                                                  "IDSB",
                                                  "IDS_Trinary_Operator",
                                                  "IDST",
                                                  "ID_Continue",
                                                  "IDC",
                                                  "ID_Start",
                                                  "IDS",
                                                  "Ideographic",
                                                  "Ideo",
                                                  "Join_Control",
                                                  "Join_C",
                                                  "Logical_Order_Exception",
                                                  "LOE",
                                                  "Lowercase",
                                                  "Lower",
                                                  "Math",
                                                  "Noncharacter_Code_Point",
                                                  "NChar",
                                                  "Pattern_Syntax",
                                                  "Pat_Syn",
                                                  "Pattern_White_Space",
                                                  "Pat_WS",
                                                  "Quotation_Mark",
                                                  "QMark",
                                                  "Radical",
                                                  "Regional_Indicator",
                                                  "RI",
                                                  "Sentence_Terminal",
                                                  "STerm",
                                                  "Soft_Dotted",
                                                  "SD",
                                                  "Terminal_Punctuation",
                                                  "Term",
                                                  "Unified_Ideograph",
                                                  "UIdeo",
                                                  "Uppercase",
                                                  "Upper",
                                                  "Variation_Selector",
                                                  "VS",
                                                  "White_Space",
                                                  "space",
                                                  "XID_Continue",
                                                  "XIDC",
                                                  "XID_Start",
                                                  "XIDS",
                                                  "Emoji_Keycap_Sequence",
                                                  "Basic_Emoji",
                                                  "RGI_Emoji",
                                                  "RGI_Emoji_Flag_Sequence",
                                                  "RGI_Emoji_Modifier_Sequence",
                                                  "RGI_Emoji_Tag_Sequence",
                                                  "RGI_Emoji_ZWJ_Sequence"};

// The last seven entries above are properties of strings, which PCRE2 cannot match.
constexpr std::size_t first_property_of_strings = std::size(binary_properties) - 7;

[[nodiscard]] std::optional<std::string_view> general_category(std::string_view name) {
    for (const auto& [alias, pcre_name] : general_categories) {
        if (alias == name) {
            return pcre_name;
        }
    }
    return std::nullopt;
}

// Syntax characters, and "/", are the only identity escapes that character_escape allows outside a
// class.
[[nodiscard]] bool is_syntax_character(char32_t c) noexcept {
    switch (c) {
        case U'^':
        case U'$':
        case U'\\':
        case U'.':
        case U'*':
        case U'+':
        case U'?':
        case U'(':
        case U')':
        case U'[':
        case U']':
        case U'{':
        case U'}':
        case U'|':
            return true;
        default:
            return false;
    }
}

// These may not appear unescaped as class members; class_set_character refuses them.
[[nodiscard]] bool is_class_set_syntax_character(char32_t c) noexcept {
    switch (c) {
        case U'(':
        case U')':
        case U'[':
        case U']':
        case U'{':
        case U'}':
        case U'/':
        case U'-':
        case U'\\':
        case U'|':
            return true;
        default:
            return false;
    }
}

// Any of these doubled, such as "!!", is reserved inside a class; a single one is an ordinary
// member.
[[nodiscard]] bool is_class_set_reserved_double_punctuator_char(char32_t c) noexcept {
    return std::u32string_view(U"&!#$%*+,.:;<=>?@^`~").find(c) != std::u32string_view::npos;
}

// These may also be escaped inside a class, for example "\-" or "\&"; outside a class,
// character_escape refuses them.
[[nodiscard]] bool is_class_set_reserved_punctuator(char32_t c) noexcept {
    return std::u32string_view(U"&-!#%,:;<=>@`~").find(c) != std::u32string_view::npos;
}

[[nodiscard]] bool is_surrogate(char32_t c) noexcept {
    return c >= 0xD800U && c <= 0xDFFFU;
}

// Code points from 0x80 up are never hex digits. Checking this first keeps the narrowing to char
// from turning, for example, U+0141 into 'A'.
[[nodiscard]] int hex_value(char32_t c) noexcept {
    return c < 0x80U ? hex_digit_value(static_cast<char>(c)) : -1;
}

// Builds the digits from the low end, four bits per round, so 0x2028 gives \x{2028}; the do-while
// still writes one digit for 0.
[[nodiscard]] std::string hex_escape(char32_t c) {
    std::string hex;
    do {
        hex.insert(hex.begin(), hex_digit(static_cast<unsigned>(c), HexCase::Upper));
        c >>= 4U;
    } while (c != 0);
    return "\\x{" + hex + "}";
}

// A single code point as PCRE2 text, usable both inside and outside a class.
[[nodiscard]] std::string literal(char32_t c) {
    // ASCII letters and digits pass unchanged. Everything else, including characters PCRE2 treats
    // as syntax such as "-" or "]", becomes \x{...}, so the result means one code point both
    // inside and outside [...].
    if ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9')) {
        return std::string(1, static_cast<char>(c));
    }
    return hex_escape(c);
}

// A set of code points and strings from a character class, as PCRE2 text: `single`
// matches one code point of the set (either the inside of a [...] class, or a complete
// atom), `strings` holds the members that are not one code point long.
struct ClassSet {
    // PCRE2 text for the members that are one code point long; empty means there are no such
    // members.
    std::string single;
    // True when single is the inside of a class and can be joined to another body by
    // concatenation; false when it is a complete atom, such as a lookahead construction.
    bool single_is_body = true;
    std::vector<std::u32string> strings;
    // Set by \q{...} members that are not one code point long; a negated class refuses any set
    // that has it.
    bool may_contain_strings = false;

    [[nodiscard]] std::string single_atom() const {
        if (single.empty()) {
            // With no one-code-point members, the atom must match nothing, and "(?!)" always
            // fails.
            return "(?!)";
        }
        return single_is_body ? "[" + single + "]" : single;
    }
};

[[nodiscard]] ClassSet body_set(std::string body) {
    ClassSet set;
    set.single = std::move(body);
    return set;
}

[[nodiscard]] ClassSet atom_set(std::string atom) {
    ClassSet set;
    set.single = std::move(atom);
    set.single_is_body = false;
    return set;
}

void add_string(ClassSet& set, std::u32string text) {
    // Strings are kept without duplicates, so intersection and difference can compare the lists
    // member by member.
    if (std::find(set.strings.begin(), set.strings.end(), text) == set.strings.end()) {
        set.strings.push_back(std::move(text));
    }
}

[[nodiscard]] ClassSet set_union(ClassSet a, const ClassSet& b) {
    if (a.single.empty()) {
        a.single = b.single;
        a.single_is_body = b.single_is_body;
    } else if (!b.single.empty()) {
        // Two bodies join into one class: "a" and "\d" give "a\d", written [a\d]. If either side
        // is an atom, the result becomes an alternation of the form (?:[a]|X), where X is that
        // atom.
        if (a.single_is_body && b.single_is_body) {
            a.single += b.single;
        } else {
            a.single = "(?:" + a.single_atom() + "|" + b.single_atom() + ")";
            a.single_is_body = false;
        }
    }
    for (const auto& text : b.strings) {
        add_string(a, text);
    }
    a.may_contain_strings = a.may_contain_strings || b.may_contain_strings;
    return a;
}

[[nodiscard]] ClassSet set_intersection(const ClassSet& a, const ClassSet& b) {
    ClassSet result;
    // A code point is in both sets when b's atom matches it and a lookahead confirms that a's atom
    // would too: [\w]&&[\d] gives (?:(?=[\w])[\d]). Strings survive only when both lists hold
    // them, and strings are possible only when both sides may have them.
    if (!a.single.empty() && !b.single.empty()) {
        result = atom_set("(?:(?=" + a.single_atom() + ")" + b.single_atom() + ")");
    }
    for (const auto& text : a.strings) {
        if (std::find(b.strings.begin(), b.strings.end(), text) != b.strings.end()) {
            result.strings.push_back(text);
        }
    }
    result.may_contain_strings = a.may_contain_strings && b.may_contain_strings;
    return result;
}

[[nodiscard]] ClassSet set_difference(const ClassSet& a, const ClassSet& b) {
    ClassSet result;
    // A code point is kept when b's atom fails at it and a's atom then matches; with b empty, a is
    // copied whole. Strings are cleared here and added again below, minus those found in b.
    if (!a.single.empty()) {
        result = b.single.empty()
                     ? a
                     : atom_set("(?:(?!" + b.single_atom() + ")" + a.single_atom() + ")");
        result.strings.clear();
    }
    for (const auto& text : a.strings) {
        if (std::find(b.strings.begin(), b.strings.end(), text) == b.strings.end()) {
            result.strings.push_back(text);
        }
    }
    // Difference can only remove strings, so whether strings are possible follows from a alone.
    result.may_contain_strings = a.may_contain_strings;
    return result;
}

// The flags in effect at the current position; modifier groups change them, and group restores
// them afterwards.
struct Flags {
    bool ignore_case = false;
    bool multiline = false;
    bool dot_all = false;
};

struct NamedGroup {
    std::u32string name;
    // The capture number in ECMAScript's left-to-right order of opening parentheses.
    std::uint32_t number = 0;
};

class Translator {
  public:
    Translator(std::string_view source, bool ignore_case) : source_(source) {
        flags_.ignore_case = ignore_case;
    }

    Result<TranslatedRegexp> run();

  private:
    // --- reading -------------------------------------------------------------------------
    [[nodiscard]] bool at_end() const noexcept { return pos_ >= source_.size(); }

    // Walks `ahead` code points forward by their UTF-8 lengths. Past the end it returns a value
    // beyond the Unicode range, so comparisons with any character fail.
    [[nodiscard]] char32_t peek(std::size_t ahead = 0) const noexcept {
        std::size_t at = pos_;
        for (std::size_t i = 0; i < ahead && at < source_.size(); ++i) {
            at += decode_utf8(source_, at).length;
        }
        return at < source_.size() ? decode_utf8(source_, at).code_point : char32_t{0xFFFFFFFFU};
    }

    char32_t next() noexcept {
        const DecodedCodePoint decoded = decode_utf8(source_, pos_);
        pos_ += decoded.length;
        return decoded.code_point;
    }

    bool eat(char32_t c) noexcept {
        if (!at_end() && peek() == c) {
            next();
            return true;
        }
        return false;
    }

    [[nodiscard]] bool looking_at(std::string_view text) const noexcept {
        return source_.substr(pos_).starts_with(text);
    }

    // The offset is pos_, a byte offset into the UTF-8 source, not a count of code points.
    std::unexpected<Error> error(std::string_view what) const {
        return fail("invalid regular expression: " + std::string(what) + " at offset " +
                    std::to_string(pos_));
    }

    // --- structure ------------------------------------------------------------------------
    void prescan_groups();
    // Each sets `nullable` to whether what it read can match the empty string.
    Result<void> disjunction(std::string& out, int depth, bool& nullable);
    Result<void> alternative(std::string& out, int depth, bool& nullable);
    Result<void> term(std::string& out, int depth, bool& nullable);
    // Appends a quantifier if one follows; returns its minimum, or nullopt without one.
    Result<std::optional<std::uint64_t>> quantifier(std::string& out);
    // quantifiable comes back false for lookarounds, so a quantifier after one is refused.
    Result<void> group(std::string& out, int depth, bool& quantifiable, bool& nullable);
    Result<std::u32string> group_name();
    Result<void> atom_escape(std::string& out, bool& nullable);

    // --- characters and classes -----------------------------------------------------------
    Result<char32_t> character_escape(bool in_class);
    Result<char32_t> unicode_escape();
    Result<std::optional<ClassSet>> class_escape();
    Result<ClassSet> property_escape(bool negated);
    Result<ClassSet> character_class(int depth);
    Result<ClassSet> class_contents(int depth);
    Result<ClassSet> class_operand(int depth, std::optional<char32_t>* character);
    Result<char32_t> class_set_character();
    Result<ClassSet> class_string_disjunction();

    [[nodiscard]] std::string class_atom(const ClassSet& set) const;
    // UTF-8 text never holds a surrogate, so a surrogate escape becomes an atom that matches
    // nothing, and char_set gives an empty set.
    [[nodiscard]] std::string char_atom(char32_t c) const {
        return is_surrogate(c) ? std::string("(?!)") : literal(c);
    }
    [[nodiscard]] ClassSet char_set(char32_t c) const {
        return is_surrogate(c) ? ClassSet{} : body_set(literal(c));
    }

    [[nodiscard]] bool names_conflict(const std::vector<std::pair<int, int>>& a,
                                      const std::vector<std::pair<int, int>>& b) const;

    std::string_view source_;
    std::size_t pos_ = 0;
    Flags flags_;
    std::uint32_t capture_count_ = 0;       // from the pre-scan
    std::vector<NamedGroup> named_groups_;  // from the pre-scan
    // Captures met so far in the main pass. It numbers the g<n> names, and its final value is the
    // group count returned.
    std::uint32_t captures_seen_ = 0;
    // The highest numeric backreference seen. It is checked only after parsing, because a
    // reference may point to a later group.
    std::uint32_t max_backreference_ = 0;
    // Counter for the h<n> helper groups that term adds; they are named apart from the g<n>
    // groups, so those names stay in ECMAScript's numbering.
    std::uint32_t hidden_groups_ = 0;
    // Disjunction nesting (disjunction id, alternative index) of the current position, and
    // that of each named group met so far, to tell which duplicate names may coexist.
    std::vector<std::pair<int, int>> path_;
    std::vector<std::pair<std::u32string, std::vector<std::pair<int, int>>>> seen_names_;
    // Each disjunction gets a fresh id, so two sibling disjunctions are told apart even at the
    // same depth.
    int next_disjunction_id_ = 0;
};

void Translator::prescan_groups() {
    // Counts capturing groups and records group names in order, so that backreferences may
    // point forward. Errors are left to the main pass.
    int class_depth = 0;
    const std::size_t saved = pos_;
    while (!at_end()) {
        const char32_t c = next();
        // An escape skips the next code point, so "\(" and "\[" count nothing.
        if (c == U'\\') {
            if (!at_end()) {
                next();
            }
            continue;
        }
        if (c == U'[') {
            ++class_depth;
            continue;
        }
        if (c == U']' && class_depth > 0) {
            --class_depth;
            continue;
        }
        // Parentheses inside a class are members, not groups.
        if (class_depth > 0 || c != U'(') {
            continue;
        }
        if (peek() != U'?') {
            ++capture_count_;
            continue;
        }
        // "(?<" starts a named capture unless it is followed by "=" or "!", which make a
        // lookbehind; any other "(?" does not capture. A name that fails to read is not recorded
        // here, and the main pass reports it.
        if (peek(1) == U'<' && peek(2) != U'=' && peek(2) != U'!') {
            ++capture_count_;
            next();
            next();
            if (auto name = group_name()) {
                named_groups_.push_back(NamedGroup{std::move(*name), capture_count_});
            }
        }
    }
    // pos_ is restored so that the main pass starts from the beginning.
    pos_ = saved;
}

Result<TranslatedRegexp> Translator::run() {
    prescan_groups();
    std::string out;
    out.reserve(source_.size() * 2);
    bool nullable = false;
    if (auto parsed = disjunction(out, 0, nullable); !parsed) {
        return std::unexpected(parsed.error());
    }
    // disjunction returns at a ")" it cannot close, so text left over means an unmatched ")".
    if (!at_end()) {
        return error("unmatched ')'");
    }
    // Forward references are accepted but must name a group that exists: "\2(a)" fails because
    // there is only one capture.
    if (max_backreference_ > capture_count_) {
        return error("backreference to a group that does not exist");
    }
    return TranslatedRegexp{std::move(out), captures_seen_};
}

Result<void> Translator::disjunction(std::string& out, int depth, bool& nullable) {
    if (depth > max_nesting) {
        return error("nesting too deep");
    }
    // The new entry starts at alternative 0 and is bumped at each "|", so named groups read
    // meanwhile record which alternative they are in.
    path_.emplace_back(next_disjunction_id_++, 0);
    if (auto parsed = alternative(out, depth, nullable); !parsed) {
        return parsed;
    }
    while (eat(U'|')) {
        out += '|';
        ++path_.back().second;
        bool alternative_nullable = false;
        if (auto parsed = alternative(out, depth, alternative_nullable); !parsed) {
            return parsed;
        }
        nullable = nullable || alternative_nullable;
    }
    path_.pop_back();
    return {};
}

Result<void> Translator::alternative(std::string& out, int depth, bool& nullable) {
    nullable = true;
    // Stops at "|" or ")", which belong to the caller; an empty alternative leaves nullable true.
    while (!at_end() && peek() != U'|' && peek() != U')') {
        bool term_nullable = false;
        if (auto parsed = term(out, depth, term_nullable); !parsed) {
            return parsed;
        }
        nullable = nullable && term_nullable;
    }
    return {};
}

Result<std::optional<std::uint64_t>> Translator::quantifier(std::string& out) {
    if (at_end()) {
        return std::optional<std::uint64_t>();
    }
    const char32_t c = peek();
    std::uint64_t minimum = 0;
    if (c == U'*' || c == U'+' || c == U'?') {
        next();
        out += static_cast<char>(c);
        minimum = c == U'+' ? 1 : 0;
    } else if (c == U'{') {
        next();
        auto number = [this]() -> std::optional<std::uint64_t> {
            if (at_end() || peek() < U'0' || peek() > U'9') {
                return std::nullopt;
            }
            std::uint64_t value = 0;
            while (!at_end() && peek() >= U'0' && peek() <= U'9') {
                // The value is clamped at 2^30 so that long digit runs cannot overflow;
                // "{99999999999}" is written out with the clamped number.
                value = std::min<std::uint64_t>(value * 10 + (next() - U'0'), 1U << 30U);
            }
            return value;
        };
        const auto min = number();
        if (!min) {
            return error("incomplete quantifier");
        }
        // "{n}" keeps max equal to min; "{n,}" leaves max empty and sets open_ended; "{n,m}" reads
        // both numbers.
        std::optional<std::uint64_t> max = min;
        bool open_ended = false;
        if (eat(U',')) {
            max = number();
            open_ended = !max;
        }
        if (!eat(U'}')) {
            return error("incomplete quantifier");
        }
        if (max && *max < *min) {
            return error("numbers out of order in quantifier");
        }
        minimum = *min;
        out += "{" + std::to_string(*min);
        // The output is normalised: "{3,3}" becomes "{3}", and "{2,}" stays open-ended.
        if (open_ended) {
            out += ",";
        } else if (*max != *min) {
            out += "," + std::to_string(*max);
        }
        out += "}";
    } else {
        return std::optional<std::uint64_t>();
    }
    // A following "?" makes the quantifier lazy and is passed through unchanged.
    if (eat(U'?')) {
        out += '?';
    }
    // The minimum lets term tell whether the atom can be skipped entirely, which makes the term
    // nullable.
    return std::optional(minimum);
}

Result<void> Translator::term(std::string& out, int depth, bool& nullable) {
    const char32_t c = peek();
    bool quantifiable = true;
    bool atom_nullable = false;
    const std::size_t atom_start = out.size();
    switch (c) {
        case U'^':
            next();
            // Under multiline, ^ becomes a lookbehind that refuses a preceding character other
            // than a line terminator. It therefore holds at the start or after any of ECMAScript's
            // four terminators, independent of PCRE2's newline setting.
            out += flags_.multiline ? "(?<![^" + std::string(line_terminators) + "])" : "^";
            quantifiable = false;
            atom_nullable = true;
            break;
        case U'$':
            next();
            // Without multiline, $ becomes \z, because PCRE2's $ would also match before a final
            // newline; the multiline form mirrors the ^ case with a lookahead.
            out += flags_.multiline ? "(?![^" + std::string(line_terminators) + "])" : "\\z";
            quantifiable = false;
            atom_nullable = true;
            break;
        case U'\\':
            // \b and \B are copied as they are; as assertions they take no quantifier and match
            // empty.
            if (peek(1) == U'b' || peek(1) == U'B') {
                next();
                out += '\\';
                out += static_cast<char>(next());
                quantifiable = false;
                atom_nullable = true;
                break;
            }
            next();
            if (auto parsed = atom_escape(out, atom_nullable); !parsed) {
                return parsed;
            }
            break;
        case U'(':
            if (auto parsed = group(out, depth, quantifiable, atom_nullable); !parsed) {
                return parsed;
            }
            break;
        case U'.':
            next();
            // The dot excludes exactly the four line terminators unless dot_all is on, in which
            // case it matches any code point.
            out += flags_.dot_all ? "(?s:.)" : "[^" + std::string(line_terminators) + "]";
            break;
        case U'[': {
            auto set = character_class(depth + 1);
            if (!set) {
                return std::unexpected(set.error());
            }
            out += class_atom(*set);
            // A class matches empty only when \q{...} put the empty string among its strings.
            atom_nullable = std::find(set->strings.begin(), set->strings.end(), std::u32string()) !=
                            set->strings.end();
            break;
        }
        case U'*':
        case U'+':
        case U'?':
            return error("nothing to repeat");
        // A "{" that does not follow an atom is refused rather than taken literally.
        case U'{':
            return error("nothing to repeat");
        case U'}':
        case U']':
            return error("lone quantifier bracket");
        default:
            next();
            // Any other code point stands for itself, escaped by literal unless it is an ASCII
            // letter or digit.
            out += char_atom(c);
            break;
    }
    const std::size_t atom_end = out.size();
    // The quantifier applies to the atom text between atom_start and atom_end.
    auto quantified = quantifier(out);
    if (!quantified) {
        return std::unexpected(quantified.error());
    }
    if (*quantified && !quantifiable) {
        return error("nothing to repeat");
    }
    // A term is nullable when its atom is, or when a quantifier minimum of 0 lets the atom be
    // skipped.
    nullable = atom_nullable || (*quantified && **quantified == 0);
    if (*quantified && **quantified == 0 && c == U'(' && atom_nullable) {
        // ECMAScript rejects an iteration past the minimum that matches the empty string (and
        // so tries the group's other alternatives, or no iteration); PCRE2 keeps it. The
        // hidden group records where the iteration began so that an empty one fails. Groups
        // that cannot match the empty string do without the (costly) check.
        const std::string hidden = "h" + std::to_string(++hidden_groups_);
        // For example, "(a|)*" has the atom "(?<g1>a|)" and becomes
        // "(?:(?=(?<h1>(?s:.*)))(?<g1>a|)(?!\k<h1>\z))*". h1 holds the rest of the input where the
        // iteration began, and the closing lookahead fails if that same rest is still ahead.
        const std::string atom = out.substr(atom_start, atom_end - atom_start);
        const std::string quantifier_text = out.substr(atom_end);
        out.resize(atom_start);
        out += "(?:(?=(?<" + hidden + ">(?s:.*)))" + atom + "(?!\\k<" + hidden + ">\\z))";
        out += quantifier_text;
    }
    return {};
}

Result<std::u32string> Translator::group_name() {
    // RegExpIdentifierName up to and including the closing ">".
    std::u32string name;
    while (true) {
        if (at_end()) {
            return error("unterminated group name");
        }
        char32_t c = next();
        if (c == U'>') {
            break;
        }
        if (c == U'\\') {
            if (!eat(U'u')) {
                return error("invalid group name");
            }
            auto escaped = unicode_escape();
            if (!escaped) {
                return std::unexpected(escaped.error());
            }
            c = *escaped;
        }
        const bool valid = name.empty() ? is_identifier_start(c) : is_identifier_part(c);
        if (!valid || is_surrogate(c)) {
            return error("invalid group name");
        }
        name.push_back(c);
    }
    if (name.empty()) {
        return error("empty group name");
    }
    return name;
}

bool Translator::names_conflict(const std::vector<std::pair<int, int>>& a,
                                const std::vector<std::pair<int, int>>& b) const {
    // Two groups can both take part unless, where their disjunction paths first part, they
    // sit in different alternatives of the same disjunction.
    const std::size_t common = std::min(a.size(), b.size());
    // For "(?<x>a)|(?<x>b)" the paths are [(0,0)] and [(0,1)]: the same disjunction but different
    // alternatives, so there is no conflict. "(?<x>a)(?<x>b)" has equal paths and conflicts, as
    // does a pair where one path is a prefix of the other.
    for (std::size_t i = 0; i < common; ++i) {
        if (a[i] == b[i]) {
            continue;
        }
        // Differing ids mean two sibling disjunctions inside one alternative, where both groups
        // can take part.
        return a[i].first != b[i].first;
    }
    return true;
}

Result<void> Translator::group(std::string& out, int depth, bool& quantifiable, bool& nullable) {
    next();  // "("
    // Modifier flags apply only inside this group; they are restored after its disjunction.
    const Flags saved_flags = flags_;
    if (eat(U'?')) {
        if (eat(U':')) {
            out += "(?:";
        } else if (eat(U'=')) {
            out += "(?=";
            quantifiable = false;
        } else if (eat(U'!')) {
            out += "(?!";
            quantifiable = false;
        } else if (looking_at("<=") || looking_at("<!")) {
            // Consumes "<", then tells lookbehind from negative lookbehind by the next code point.
            next();
            out += next() == U'=' ? "(?<=" : "(?<!";
            quantifiable = false;
        } else if (eat(U'<')) {
            auto name = group_name();
            if (!name) {
                return std::unexpected(name.error());
            }
            // The name is checked against every earlier name together with its recorded path. The
            // current path is recorded as well, so later groups are checked against it.
            for (const auto& [seen, path] : seen_names_) {
                if (seen == *name && names_conflict(path, path_)) {
                    return error("duplicate group name");
                }
            }
            seen_names_.emplace_back(std::move(*name), path_);
            ++captures_seen_;
            // The ECMAScript name is not kept. Every capture, named or not, is named by its
            // number, so numbered and named references resolve the same way.
            out += "(?<g" + std::to_string(captures_seen_) + ">";
        } else {
            // Modifiers: (?ims-ims:...)
            std::u32string add;
            std::u32string remove;
            std::u32string* target = &add;
            bool dash = false;
            // Flags before ":" go to add, and flags after a single "-" go to remove. A second "-",
            // any letter other than i, m or s, or a flag already seen on either side is an error.
            while (!at_end() && peek() != U':') {
                const char32_t flag = next();
                if (flag == U'-' && !dash) {
                    dash = true;
                    target = &remove;
                    continue;
                }
                if (flag != U'i' && flag != U'm' && flag != U's') {
                    return error("invalid group");
                }
                if (add.find(flag) != std::u32string::npos ||
                    remove.find(flag) != std::u32string::npos) {
                    return error("repeated flag in modifiers");
                }
                target->push_back(flag);
            }
            // "(?-:" is refused, and so is input that ends inside the modifiers.
            if (!eat(U':') || (add.empty() && remove.empty())) {
                return error("invalid group");
            }
            auto has = [](const std::u32string& set, char32_t flag) {
                return set.find(flag) != std::u32string::npos;
            };
            // m and s are not passed to PCRE2: term reads them from flags_ when it writes ^, $ and
            // the dot.
            if (has(add, U'm')) {
                flags_.multiline = true;
            }
            if (has(remove, U'm')) {
                flags_.multiline = false;
            }
            if (has(add, U's')) {
                flags_.dot_all = true;
            }
            if (has(remove, U's')) {
                flags_.dot_all = false;
            }
            // i is passed to PCRE2 as a scoped (?i:...) or (?-i:...), and is also recorded for
            // class_escape's \w handling.
            if (has(add, U'i')) {
                flags_.ignore_case = true;
                out += "(?i:";
            } else if (has(remove, U'i')) {
                flags_.ignore_case = false;
                out += "(?-i:";
            } else {
                out += "(?:";
            }
        }
    } else {
        ++captures_seen_;
        out += "(?<g" + std::to_string(captures_seen_) + ">";
    }
    // The group body is a full disjunction one level deeper, and its nullability becomes the
    // group's.
    if (auto parsed = disjunction(out, depth + 1, nullable); !parsed) {
        return parsed;
    }
    // A lookaround matches no text whatever its contents.
    nullable = nullable || !quantifiable;
    flags_ = saved_flags;
    if (!eat(U')')) {
        return error("unterminated group");
    }
    out += ")";
    return {};
}

Result<char32_t> Translator::unicode_escape() {
    // After "\u": XXXX, a surrogate pair \uXXXX\uXXXX, or {X...}.
    auto four_hex = [this]() -> std::optional<char32_t> {
        char32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = at_end() ? -1 : hex_value(peek());
            if (digit < 0) {
                return std::nullopt;
            }
            next();
            value = (value << 4U) | static_cast<char32_t>(digit);
        }
        return value;
    };
    if (eat(U'{')) {
        char32_t value = 0;
        int digits = 0;
        while (!at_end() && hex_value(peek()) >= 0) {
            value = (value << 4U) | static_cast<char32_t>(hex_value(next()));
            ++digits;
            if (value > 0x10FFFFU) {
                return error("code point out of range");
            }
        }
        if (digits == 0 || !eat(U'}')) {
            return error("invalid unicode escape");
        }
        return value;
    }
    // Without braces, exactly four hex digits are required.
    const auto lead = four_hex();
    if (!lead) {
        return error("invalid unicode escape");
    }
    if (*lead >= 0xD800U && *lead <= 0xDBFFU && looking_at("\\u")) {
        const std::size_t saved = pos_;
        pos_ += 2;
        const auto trail = four_hex();
        if (trail && *trail >= 0xDC00U && *trail <= 0xDFFFU) {
            return 0x10000U + ((*lead - 0xD800U) << 10U) + (*trail - 0xDC00U);
        }
        // Otherwise the second escape is left unread, and the lone lead surrogate is returned.
        pos_ = saved;
    }
    return *lead;
}

Result<char32_t> Translator::character_escape(bool in_class) {
    // After "\": ControlEscape, "c" letter, "0", HexEscapeSequence, unicode escape or an
    // identity escape of a syntax character or "/".
    if (at_end()) {
        return error("\\ at end of pattern");
    }
    const char32_t c = next();
    switch (c) {
        case U'f':
            return char32_t{0x0C};
        case U'n':
            return char32_t{0x0A};
        case U'r':
            return char32_t{0x0D};
        case U't':
            return char32_t{0x09};
        case U'v':
            return char32_t{0x0B};
        case U'c': {
            const char32_t letter = at_end() ? 0 : peek();
            if ((letter >= U'a' && letter <= U'z') || (letter >= U'A' && letter <= U'Z')) {
                next();
                // The letter's value modulo 32 gives the control character: "\cJ" is 0x4A % 32 =
                // 10, a line feed.
                return static_cast<char32_t>(letter % 32U);
            }
            return error("invalid control escape");
        }
        case U'0':
            // "\0" followed by a digit is refused, as there are no octal escapes.
            if (!at_end() && peek() >= U'0' && peek() <= U'9') {
                return error("invalid decimal escape");
            }
            return char32_t{0};
        case U'x': {
            const int high = at_end() ? -1 : hex_value(peek());
            // peek(1) past the end yields a value that hex_value rejects, so a short "\x4" fails.
            const int low = hex_value(peek(1));
            if (high < 0 || low < 0) {
                return error("invalid hex escape");
            }
            next();
            next();
            return static_cast<char32_t>(high * 16 + low);
        }
        case U'u':
            return unicode_escape();
        default:
            break;
    }
    if (is_syntax_character(c) || c == U'/') {
        return c;
    }
    // Inside a class, "\b" is backspace (0x08), and the reserved punctuators may be escaped.
    if (in_class && (c == U'b')) {
        return char32_t{0x08};
    }
    if (in_class && is_class_set_reserved_punctuator(c)) {
        return c;
    }
    return error("invalid escape");
}

Result<ClassSet> Translator::property_escape(bool negated) {
    if (!eat(U'{')) {
        return error("invalid property name");
    }
    std::string name;
    std::string value;
    std::string* target = &name;
    // The property text is either a name or name=value, split at the first "="; only ASCII
    // letters, digits and "_" are allowed.
    while (!at_end() && peek() != U'}') {
        const char32_t c = next();
        if (c == U'=' && target == &name) {
            target = &value;
            continue;
        }
        const bool word = (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') ||
                          (c >= U'0' && c <= U'9') || c == U'_';
        if (!word) {
            return error("invalid property name");
        }
        target->push_back(static_cast<char>(c));
    }
    // A missing "}", an empty name, or "name=" with no value is refused.
    if (!eat(U'}') || name.empty() || (target == &value && value.empty())) {
        return error("invalid property name");
    }
    std::string pcre_name;
    if (target == &value) {
        // Only General_Category, Script and Script_Extensions take values; script values are
        // passed on unchecked in PCRE2's sc: and scx: forms.
        if (name == "General_Category" || name == "gc") {
            const auto category = general_category(value);
            if (!category) {
                return error("invalid property name");
            }
            pcre_name = *category;
        } else if (name == "Script" || name == "sc") {
            pcre_name = "sc:" + value;
        } else if (name == "Script_Extensions" || name == "scx") {
            pcre_name = "scx:" + value;
        } else {
            return error("invalid property name");
        }
    } else if (const auto category = general_category(name)) {
        // A lone name is tried first as a general category, as in \p{Lu}, and only then as a
        // binary property.
        pcre_name = *category;
    } else {
        const auto* found =
            std::find(std::begin(binary_properties), std::end(binary_properties), name);
        if (found == std::end(binary_properties)) {
            return error("invalid property name");
        }
        // The name's position in the table tells whether it is a property of strings.
        if (static_cast<std::size_t>(found - std::begin(binary_properties)) >=
            first_property_of_strings) {
            return error("properties of strings are not supported");
        }
        pcre_name = name;
    }
    // The result is a body set, so \p{...} and \P{...} can join other members inside one class.
    return body_set(std::string(negated ? "\\P{" : "\\p{") + pcre_name + "}");
}

Result<std::optional<ClassSet>> Translator::class_escape() {
    // After "\": the class escapes \d \D \s \S \w \W \p{} \P{}, or nullopt (nothing read).
    if (at_end()) {
        return std::optional<ClassSet>();
    }
    const char32_t c = peek();
    // Under ignore_case, ECMAScript's \w also takes U+017F and U+212A, whose case folds are s and
    // k.
    const std::string word = flags_.ignore_case ? R"(\w\x{17F}\x{212A})" : R"(\w)";
    switch (c) {
        case U'd':
            next();
            return std::optional(body_set(R"(\d)"));
        case U'D':
            next();
            return std::optional(body_set(R"(\D)"));
        case U's':
            next();
            return std::optional(body_set(std::string(white_space_body)));
        case U'S':
            next();
            // The negated forms \S and, under ignore_case, \W are atoms, because their [^...]
            // cannot be joined inside another class body.
            return std::optional(atom_set("[^" + std::string(white_space_body) + "]"));
        case U'w':
            next();
            return std::optional(body_set(word));
        case U'W':
            next();
            return std::optional(flags_.ignore_case ? atom_set("[^" + word + "]")
                                                    : body_set(R"(\W)"));
        case U'p':
        case U'P': {
            next();
            auto set = property_escape(c == U'P');
            if (!set) {
                return std::unexpected(set.error());
            }
            return std::optional(std::move(*set));
        }
        default:
            // Nothing is consumed, so the caller can read the same position as a character escape.
            return std::optional<ClassSet>();
    }
}

Result<void> Translator::atom_escape(std::string& out, bool& nullable) {
    nullable = false;
    // After "\", outside a class.
    if (at_end()) {
        return error("\\ at end of pattern");
    }
    const char32_t c = peek();
    // Decimal escapes are always backreferences. The number is clamped so it cannot overflow, and
    // a number with no matching group is caught by run.
    if (c >= U'1' && c <= U'9') {
        std::uint32_t number = 0;
        while (!at_end() && peek() >= U'0' && peek() <= U'9') {
            number = std::min<std::uint32_t>(number * 10 + (next() - U'0'), 1U << 20U);
        }
        max_backreference_ = std::max(max_backreference_, number);
        // A reference to a group that has not taken part matches empty, so the reference is
        // nullable.
        nullable = true;
        out += "(?:\\k<g" + std::to_string(number) + ">)";
        return {};
    }
    if (c == U'k') {
        next();
        if (!eat(U'<')) {
            return error("invalid named reference");
        }
        auto name = group_name();
        if (!name) {
            return std::unexpected(name.error());
        }
        std::string references;
        for (const NamedGroup& group : named_groups_) {
            // Every group with the name is referenced in order, for example (?:\k<g1>\k<g3>) when
            // groups 1 and 3 share it.
            if (group.name == *name) {
                references += "\\k<g" + std::to_string(group.number) + ">";
            }
        }
        if (references.empty()) {
            return error("invalid named reference");
        }
        // Only one group of a duplicated name can have taken part; the others are unset
        // and match the empty string.
        nullable = true;
        out += "(?:" + references + ")";
        return {};
    }
    auto escape = class_escape();
    if (!escape) {
        return std::unexpected(escape.error());
    }
    if (*escape) {
        out += (*escape)->single_atom();
        return {};
    }
    // Neither a backreference nor a class escape, so the rest must be a single escaped character.
    auto character = character_escape(false);
    if (!character) {
        return std::unexpected(character.error());
    }
    out += char_atom(*character);
    return {};
}

std::string Translator::class_atom(const ClassSet& set) const {
    if (set.strings.empty()) {
        return set.single_atom();
    }
    // Longest strings first, as ECMAScript tries them; the empty string goes last. (Two
    // different strings of one length never match at the same place, so ties may go in any
    // order.)
    std::vector<std::u32string> strings = set.strings;
    std::sort(strings.begin(), strings.end(), [](const auto& a, const auto& b) {
        return a.size() != b.size() ? a.size() > b.size() : a < b;
    });
    std::string out = "(?:";
    bool first = true;
    for (const auto& text : strings) {
        if (text.empty()) {
            continue;
        }
        if (!first) {
            out += '|';
        }
        first = false;
        for (const char32_t c : text) {
            out += char_atom(c);
        }
    }
    if (!set.single.empty()) {
        if (!first) {
            out += '|';
        }
        first = false;
        out += set.single_atom();
    }
    const bool has_empty =
        std::find(strings.begin(), strings.end(), std::u32string()) != strings.end();
    // A trailing "|" adds an empty last alternative: [\q{abc|}x] gives (?:abc|[x]|).
    if (has_empty) {
        if (!first) {
            out += '|';
        }
    }
    out += ")";
    return out;
}

Result<ClassSet> Translator::character_class(int depth) {
    if (depth > max_nesting) {
        return error("nesting too deep");
    }
    next();  // "["
    const bool negated = eat(U'^');
    auto contents = class_contents(depth);
    if (!contents) {
        return contents;
    }
    if (!eat(U']')) {
        return error("unterminated character class");
    }
    if (!negated) {
        return contents;
    }
    // Negation needs every member to be one code point, so a set that may hold strings is refused
    // even if it ends up holding none.
    if (contents->may_contain_strings) {
        return error("negated character class may contain strings");
    }
    // "[^]" has no members and so matches any one code point.
    if (contents->single.empty()) {
        return atom_set("(?s:.)");
    }
    // A body is negated inside [^...]; an atom is negated by a negative lookahead before any one
    // code point.
    if (contents->single_is_body) {
        return atom_set("[^" + contents->single + "]");
    }
    return atom_set("(?:(?!" + contents->single + ")(?s:.))");
}

Result<char32_t> Translator::class_set_character() {
    if (at_end()) {
        return error("unterminated character class");
    }
    const char32_t c = peek();
    // An escape here is a character escape under class rules; class escapes have already been
    // tried by class_operand.
    if (c == U'\\') {
        next();
        return character_escape(true);
    }
    if (is_class_set_syntax_character(c)) {
        return error("invalid character in class");
    }
    if (is_class_set_reserved_double_punctuator_char(c) && peek(1) == c) {
        return error("invalid set operation in class");
    }
    next();
    return c;
}

Result<ClassSet> Translator::class_string_disjunction() {
    // After "\q{": ClassString ("|" ClassString)* "}".
    ClassSet set;
    std::u32string current;
    // A one-code-point string joins the single members. Any other length, the empty string
    // included, goes to strings and marks the set as possibly holding strings.
    auto finish = [&] {
        if (current.size() == 1) {
            set = set_union(std::move(set), char_set(current[0]));
        } else {
            add_string(set, current);
            set.may_contain_strings = true;
        }
        current.clear();
    };
    while (true) {
        if (at_end()) {
            return error("unterminated class string");
        }
        if (eat(U'}')) {
            finish();
            return set;
        }
        if (eat(U'|')) {
            finish();
            continue;
        }
        auto c = class_set_character();
        if (!c) {
            return std::unexpected(c.error());
        }
        current.push_back(*c);
    }
}

Result<ClassSet> Translator::class_operand(int depth, std::optional<char32_t>* character) {
    // A nested class, \q{...}, a class escape or a single character (reported through
    // `character` so that the caller can make it the start of a range).
    if (character != nullptr) {
        character->reset();
    }
    // Nested classes are read recursively with the depth raised, which max_nesting bounds.
    if (peek() == U'[') {
        return character_class(depth + 1);
    }
    if (peek() == U'\\') {
        if (peek(1) == U'q') {
            pos_ += 2;
            if (!eat(U'{')) {
                return error("invalid escape");
            }
            return class_string_disjunction();
        }
        // If the escape is not a class escape, the position goes back to the "\" so that
        // class_set_character reads it as a character escape.
        const std::size_t saved = pos_;
        next();
        auto escape = class_escape();
        if (!escape) {
            return std::unexpected(escape.error());
        }
        if (*escape) {
            return std::move(**escape);
        }
        pos_ = saved;
    }
    auto c = class_set_character();
    if (!c) {
        return std::unexpected(c.error());
    }
    if (character != nullptr) {
        *character = *c;
    }
    return char_set(*c);
}

Result<ClassSet> Translator::class_contents(int depth) {
    // An empty class "[]" has no members and matches nothing.
    if (!at_end() && peek() == U']') {
        return ClassSet{};
    }
    std::optional<char32_t> first_character;
    auto first = class_operand(depth, &first_character);
    if (!first) {
        return first;
    }
    // A first operand followed by "&&" or "--" makes the whole content one chain of that operator,
    // folded left to right: [\w--\d--_] removes digits, then "_".
    if (looking_at("&&") || looking_at("--")) {
        const bool intersection = looking_at("&&");
        const std::string_view op = intersection ? "&&" : "--";
        ClassSet result = std::move(*first);
        while (looking_at(op)) {
            pos_ += 2;
            // A third "&", as in "&&&", is refused.
            if (intersection && !at_end() && peek() == U'&') {
                return error("invalid set operation in class");
            }
            auto operand = class_operand(depth, nullptr);
            if (!operand) {
                return operand;
            }
            result = intersection ? set_intersection(result, *operand)
                                  : set_difference(result, *operand);
        }
        // Anything but "]" after the chain, such as another member or the other operator, is an
        // error.
        if (!at_end() && peek() != U']') {
            return error("mixed set operations in class");
        }
        return result;
    }
    // On the union path, pending holds the last operand until it is known not to start a range.
    ClassSet result;
    std::optional<ClassSet> pending = std::move(*first);
    std::optional<char32_t> pending_character = first_character;
    while (true) {
        // A single character followed by "-" (but not "--") starts a range.
        if (pending_character && peek() == U'-' && peek(1) != U'-') {
            next();
            std::optional<char32_t> end_character;
            auto end = class_operand(depth, &end_character);
            if (!end) {
                return end;
            }
            // A range end must be a single character, so [a-\d] is refused.
            if (!end_character) {
                return error("invalid class range");
            }
            char32_t low = *pending_character;
            char32_t high = *end_character;
            // Ranges compare code points, so [z-a] is refused.
            if (low > high) {
                return error("range out of order in character class");
            }
            // Surrogates cannot occur in UTF-8 text; PCRE2 refuses them as range ends.
            if (is_surrogate(low)) {
                low = 0xE000U;
            }
            if (is_surrogate(high)) {
                high = 0xD7FFU;
            }
            ClassSet range;
            if (low == high) {
                range = char_set(low);
            } else if (low < high) {
                // A true range is written as a body, such as a-z, so it can join other members in
                // one class.
                range = body_set(literal(low) + "-" + literal(high));
            }
            result = set_union(std::move(result), range);
            pending.reset();
            pending_character.reset();
        } else if (pending) {
            result = set_union(std::move(result), *pending);
            pending.reset();
            pending_character.reset();
        }
        if (at_end() || peek() == U']') {
            break;
        }
        // Operators after union members, as in [ab&&c], are refused.
        if (looking_at("&&") || looking_at("--")) {
            return error("mixed set operations in class");
        }
        auto operand = class_operand(depth, &pending_character);
        if (!operand) {
            return operand;
        }
        pending = std::move(*operand);
    }
    return result;
}

}  // namespace

// ignore_case seeds the translator's flag, which changes what \w and \W cover.
Result<TranslatedRegexp> translate_ecmascript_regexp(std::string_view source, bool ignore_case) {
    return Translator(source, ignore_case).run();
}

}  // namespace weft::url_pattern_detail
