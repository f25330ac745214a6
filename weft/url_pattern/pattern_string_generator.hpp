#pragma once

// Turning a part list back into its normalised pattern string (URL Pattern Standard).

#include <string>
#include <string_view>

#include "weft/url_pattern/pattern_parser.hpp"

namespace weft::url_pattern_detail {

[[nodiscard]] std::string generate_pattern_string(const PartList& parts,
                                                  const PatternOptions& options);

// Backslash-escapes the pattern syntax characters of ASCII text.
[[nodiscard]] std::string escape_pattern_string(std::string_view input);

}  // namespace weft::url_pattern_detail
