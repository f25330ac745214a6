#pragma once

// The setup step: wires the shell's handlers into the application once its windows exist.

#include "weft/app/app.hpp"

namespace tovra {

weft::Result<void> setup_app(weft::App& app);

}  // namespace tovra
