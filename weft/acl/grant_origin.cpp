/*
 * Builds remote grant origins from pattern text and decides whether a calling page falls under an
 * origin.
 */
#include "weft/acl/grant_origin.hpp"

#include <utility>

#include "weft/acl/remote_pattern.hpp"
#include "weft/url_pattern/url_pattern.hpp"

namespace weft {

Result<GrantOrigin> GrantOrigin::remote(std::string_view pattern_text) {
    auto pattern = compile_remote_pattern(pattern_text);
    if (!pattern) return std::unexpected(std::move(pattern.error()));
    GrantOrigin origin;
    origin.kind_ = Kind::Remote;
    origin.pattern_ = std::move(*pattern);
    origin.text_ = std::string(pattern_text);
    return origin;
}

bool GrantOrigin::fits(const PageOrigin& page) const {
    if (kind_ == Kind::Local) return page.kind == PageOrigin::Kind::Local;
    // A remote page whose URL failed to parse carries a null url and fails here, before the
    // pattern is consulted.
    return page.kind == PageOrigin::Kind::Remote && page.url != nullptr &&
           pattern_->test(*page.url);
}

}  // namespace weft
