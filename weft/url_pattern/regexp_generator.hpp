#pragma once

// Turning a part list into the ECMAScript regular expression source that matches it, with
// the names of its capture groups in order (URL Pattern Standard).

#include <string>
#include <string_view>
#include <vector>

#include "weft/url_pattern/pattern_parser.hpp"

namespace weft::url_pattern_detail {

struct GeneratedRegexp {
    std::string source;  // ECMAScript syntax, "^...$"
    std::vector<std::string> names;
};

[[nodiscard]] GeneratedRegexp generate_regular_expression(const PartList& parts,
                                                          const PatternOptions& options);

// Backslash-escapes the ECMAScript syntax characters (and "/") of ASCII text.
[[nodiscard]] std::string escape_regexp_string(std::string_view input);

}  // namespace weft::url_pattern_detail
