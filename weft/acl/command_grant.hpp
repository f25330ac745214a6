#pragma once

// One grant of a command: which windows or webviews, on which pages, may call it.

#include <cstdint>
#include <optional>
#include <vector>

#include "weft/acl/caller_context.hpp"
#include "weft/acl/glob_pattern.hpp"
#include "weft/acl/grant_origin.hpp"

namespace weft {

// Copyable value type; a copy shares the compiled URL pattern of its origin.
struct CommandGrant {
    // A key into the authority's command scopes.
    std::optional<std::uint64_t> scope_id;
    // Matched against the label of the window that holds the calling webview.
    std::vector<GlobPattern> window_labels;
    // Matched against the calling webview's own label.
    std::vector<GlobPattern> webview_labels;
    GrantOrigin origin = GrantOrigin::local();

    // Whether one of the label patterns matches the caller.
    [[nodiscard]] bool matches_labels(const CallerContext& caller) const;
    // Whether the grant applies to the caller: the labels and the origin both fit.
    [[nodiscard]] bool matches(const CallerContext& caller) const {
        return matches_labels(caller) && origin.fits(caller.origin);
    }
};

}  // namespace weft
