#pragma once

// Replacing the running program's file with a new build, so that no failure can leave a
// broken program behind.

#include <cstdint>
#include <filesystem>
#include <span>

#include "weft/core/error.hpp"

namespace weft::plugins {

// Replaces `target` with `bytes` so that a failure at any point leaves the old file intact:
// a temporary file in the target's directory (created exclusively, mode 0600), all bytes
// written and synced, the target's owner (where this process may set it) and mode copied,
// renamed over the target, then the directory synced. The temporary file is removed on every
// failure. A `target` that is a symbolic link has the file it resolves to replaced; the link
// stays as it is.
Result<void> install_executable(std::span<const std::uint8_t> bytes,
                                const std::filesystem::path& target);

// The running program's path, resolved from /proc/self/exe on the first call and kept, so
// that later calls still name it after an install has replaced the file.
Result<std::filesystem::path> current_executable();

}  // namespace weft::plugins
