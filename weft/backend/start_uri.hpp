#pragma once

// Where a window's webview starts, for every backend. The one place that reads the `url`
// setting's form.

#include <string>
#include <string_view>

#include "weft/config/window_settings.hpp"

namespace weft {

// An absolute URL (external, or of a custom protocol) loads as it is; an application path
// loads on the local asset origin `asset_origin` (e.g. "weft://localhost").
std::string start_uri(const WindowSettings& settings, std::string_view asset_origin);

}  // namespace weft
