#pragma once

// Replacing this process with a program, keeping its pid: the new image never meets the
// old one (no hand-over through the single-instance socket) and inherits only the standard
// streams.

#include <filesystem>
#include <string>
#include <vector>

#include "weft/core/error.hpp"

namespace weft::plugins {

// Marks every descriptor above the standard streams close-on-exec, flushes the C streams,
// unblocks every signal and executes `program` with `args` (argv[0] first) and this process's
// environment. Returns only when the exec fails; the process then runs on as before.
Result<void> exec_in_place(const std::filesystem::path& program,
                           const std::vector<std::string>& args);

}  // namespace weft::plugins
