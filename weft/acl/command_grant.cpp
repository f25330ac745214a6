/*
 * Checks a grant's label globs against the caller. One webview pattern matching the webview label,
 * or one window pattern matching the window label, is enough; if both lists are empty, nothing
 * matches.
 */
#include "weft/acl/command_grant.hpp"

#include <algorithm>

namespace weft {

bool CommandGrant::matches_labels(const CallerContext& caller) const {
    const auto webview = [&](const GlobPattern& p) { return p.matches(caller.webview_label); };
    const auto window = [&](const GlobPattern& p) { return p.matches(caller.window_label); };
    return std::ranges::any_of(webview_labels, webview) ||
           std::ranges::any_of(window_labels, window);
}

}  // namespace weft
