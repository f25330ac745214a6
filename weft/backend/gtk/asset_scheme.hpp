#pragma once

// The local asset origin as a URI scheme of a web context: requests on it are answered from
// the application's embedded files; the scheme counts as secure, like https.

#include "weft/backend/gtk/gtk_utils.hpp"

namespace weft {
class Assets;
}

namespace weft::gtk {

// Registers the scheme on `context` (once per context). `assets` may be null (every request
// then gets 404) and must outlive the context's use of the scheme.
void register_asset_scheme(WebKitWebContext* context, const Assets* assets);

}  // namespace weft::gtk
