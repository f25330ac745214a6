#pragma once

// "parse a constructor string" of the URL Pattern Standard: splits "https://a.example/:id"
// into one pattern per component.

#include <string_view>

#include "weft/core/error.hpp"
#include "weft/url_pattern/url_pattern.hpp"

namespace weft::url_pattern_detail {

// `input` must be valid UTF-8.
[[nodiscard]] Result<UrlPatternInit> parse_constructor_string(std::string_view input);

}  // namespace weft::url_pattern_detail
