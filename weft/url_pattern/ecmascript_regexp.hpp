#pragma once

// Translation of an ECMAScript regular expression, as compiled with the "v" flag, into PCRE2
// syntax with the same meaning on UTF-8 text, rejecting whatever ECMAScript rejects.
//
// The translation spells out what the two dialects read differently: "." and the line
// anchors use ECMAScript's four line terminators, \s is ECMAScript's white space set, class
// set operations (&&, --, nested classes, \q{...}) become lookarounds and alternations,
// group names become plain numbered groups (PCRE2 names allow fewer characters), and
// escapes become \x{...}. Constructs PCRE2 cannot express (properties of strings, unbounded
// lookbehind) fail to compile, which callers report like a syntax error.

#include <string>
#include <string_view>

#include "weft/core/error.hpp"

namespace weft::url_pattern_detail {

[[nodiscard]] Result<std::string> translate_ecmascript_regexp(std::string_view source,
                                                              bool ignore_case = false);

}  // namespace weft::url_pattern_detail
