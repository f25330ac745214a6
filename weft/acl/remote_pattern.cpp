/*
 * Turns a remote grant's URL pattern text into a compiled, shared pattern in two steps: parse the
 * constructor string into components and widen the empty ones to wildcards, then compile those
 * components.
 */
#include "weft/acl/remote_pattern.hpp"

#include <optional>
#include <string>
#include <utility>

#include "weft/core/join.hpp"

namespace weft {
namespace {

// A fresh "*" rather than an assignment into the old text: g++ 12 at -O3 misreports the
// in-place replace as an overlapping copy (-Wrestrict).
void set_wildcard(std::optional<std::string>& component) {
    component.emplace(1, '*');
}

void fill_when_empty(std::optional<std::string>& component) {
    if (!component || component->empty()) set_wildcard(component);
}

}  // namespace

Result<UrlPatternInit> complete_remote_pattern(std::string_view text) {
    auto init = UrlPattern::parse_constructor_string(text);
    if (!init) {
        return fail(concat({"invalid URL pattern \"", text, "\": ", init.error().message()}));
    }
    fill_when_empty(init->search);
    fill_when_empty(init->hash);
    // A bare "/" counts as unspecified too, so a pattern that gives a host followed by "/" covers
    // every path of that origin, not just its root.
    if (!init->pathname || init->pathname->empty() || *init->pathname == "/") {
        set_wildcard(init->pathname);
    }
    return init;
}

Result<std::shared_ptr<const UrlPattern>> compile_remote_pattern(std::string_view text) {
    auto init = complete_remote_pattern(text);
    if (!init) return std::unexpected(std::move(init.error()));
    auto pattern = UrlPattern::create(*init);
    // Both failure messages quote the text as written, not the completed components, so they match
    // what the grant author typed.
    if (!pattern) {
        return fail(concat({"invalid URL pattern \"", text, "\": ", pattern.error().message()}));
    }
    return std::make_shared<const UrlPattern>(std::move(*pattern));
}

}  // namespace weft
