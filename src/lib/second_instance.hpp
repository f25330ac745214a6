#pragma once

#include <string>
#include <vector>

#include "weft/app/app_handle.hpp"

namespace tovra {

// A second copy of the program was started: bring the running copy's window forward. The
// second copy's arguments and working directory are not used.
void on_second_instance(const weft::AppHandle& app, std::vector<std::string> args, std::string cwd);

}  // namespace tovra
