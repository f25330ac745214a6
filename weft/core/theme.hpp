#pragma once

namespace weft {

// A window's colour scheme, as set for it or as the system reports it.
enum class Theme { Light, Dark };

}  // namespace weft
