#pragma once

// The URL patterns of remote grants: a URL Pattern constructor string, completed so that a
// pattern naming only an origin covers every page of that origin.

#include <memory>
#include <string_view>

#include "weft/core/error.hpp"
#include "weft/url_pattern/url_pattern.hpp"

namespace weft {

// The constructor string `text` parsed into its components, with a missing or empty search and
// hash set to "*", and a missing or empty pathname, or one that is exactly "/", set to "*". The
// port is left as the constructor string leaves it: a text that names a host and no port gets
// the empty port, so only the scheme's default port matches.
Result<UrlPatternInit> complete_remote_pattern(std::string_view text);

// The completed pattern, compiled. The result is immutable and shared by every copy of a grant.
Result<std::shared_ptr<const UrlPattern>> compile_remote_pattern(std::string_view text);

}  // namespace weft
