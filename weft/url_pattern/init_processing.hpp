#pragma once

// "process a URLPatternInit" of the URL Pattern Standard: fills in components from the base
// URL and, for URL input, canonicalises every value.

#include "weft/core/error.hpp"
#include "weft/url_pattern/url_pattern.hpp"

namespace weft::url_pattern_detail {

enum class InitType { pattern, url };

// `defaults` supplies the starting value of each component (the standard's eight string or
// null arguments); its base_url is ignored.
[[nodiscard]] Result<UrlPatternInit> process_init(const UrlPatternInit& init, InitType type,
                                                  const UrlPatternInit& defaults);

}  // namespace weft::url_pattern_detail
