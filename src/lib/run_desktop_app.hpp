#pragma once

#include <memory>
#include <string>
#include <vector>

#include "weft/app/builder.hpp"
#include "weft/backend/backend.hpp"

namespace tovra {

// The application builder with the eight plugins in their order, the setup step and the
// page-command router: the first four steps of the start-up.
weft::Builder make_desktop_builder();

// Builds and runs the application on `backend`, with the process's arguments (program path
// first); never returns. Start-up failures print their message and abort.
[[noreturn]] void run_desktop_app(std::unique_ptr<weft::Backend> backend,
                                  std::vector<std::string> args);

}  // namespace tovra
