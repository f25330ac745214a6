#pragma once

// Whether an update package is something this machine can run. A signature only says who made
// the bytes; a server that points this target's entry at another artifact of the same
// publisher (an archive, an installer, a build for another processor) would otherwise leave
// a program that no longer starts.

#include <cstdint>
#include <span>

#include "weft/core/build_target.hpp"
#include "weft/core/error.hpp"

namespace weft::plugins {

// The ELF e_machine of the target this copy was built for (EM_X86_64, EM_AARCH64).
inline constexpr std::uint16_t kTargetElfMachine = kTargetArch == "x86_64" ? 62 : 183;

// Accepts a little-endian 64-bit ELF file for kTargetElfMachine, or an interpreter script
// ("#!"); anything else fails with the reason.
Result<void> check_executable_format(std::span<const std::uint8_t> bytes);

}  // namespace weft::plugins
