#pragma once

// Translation of an ECMAScript regular expression, as compiled with the "v" flag, into PCRE2
// syntax with the same meaning on UTF-8 text, rejecting whatever ECMAScript rejects.
//
// The translation spells out what the two dialects read differently: "." and the line
// anchors use ECMAScript's four line terminators, \s is ECMAScript's white space set, class
// set operations (&&, --, nested classes, \q{...}) become lookarounds and alternations, an
// empty iteration of a group past its quantifier's minimum fails, and escapes become
// \x{...}. Capture group N is emitted as the PCRE2 group named "gN" (PCRE2 names allow fewer
// characters than ECMAScript's, and hidden helper groups take numbers too). Constructs PCRE2 cannot
// express (properties of strings, unbounded lookbehind) fail to compile, which callers report like
// a syntax error.

#include <cstdint>
#include <string>
#include <string_view>

#include "weft/core/error.hpp"

namespace weft::url_pattern_detail {

struct TranslatedRegexp {
    std::string pattern;            // PCRE2 syntax
    std::uint32_t group_count = 0;  // ECMAScript capture groups, named g1..gN in `pattern`
};

[[nodiscard]] Result<TranslatedRegexp> translate_ecmascript_regexp(std::string_view source,
                                                                   bool ignore_case = false);

}  // namespace weft::url_pattern_detail
