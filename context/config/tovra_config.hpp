#pragma once

#include "weft/config/app_config.hpp"

namespace tovra {

// The program's configuration, built from its constants: a new record owned by the caller.
// A fixed URL that does not parse (a wrong build option) aborts the process.
[[nodiscard]] weft::AppConfig build_app_config();

}  // namespace tovra
