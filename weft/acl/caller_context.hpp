#pragma once

// Who makes a page call: what the access check decides on.

#include <string_view>

#include "weft/acl/page_origin.hpp"

namespace weft {

// Borrows everything; valid for one check.
struct CallerContext {
    // The label of the window that holds the calling webview.
    std::string_view window_label;
    std::string_view webview_label;
    PageOrigin origin;
};

}  // namespace weft
