#pragma once

#include "weft/app/builder.hpp"

namespace tovra {

// The application builder with the eight plugins in their order, the setup step and the
// page-command router: the first four steps of the start-up.
weft::Builder make_desktop_builder();

// Builds and runs the application; never returns. Start-up failures print their message
// and abort.
[[noreturn]] void run_desktop_app();

}  // namespace tovra
