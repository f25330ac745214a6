/*
 * Decides whether downloaded update bytes are a program this build can run. An interpreter script
 * passes on its "#!" alone. An ELF file passes only if it is 64-bit, little-endian and built for
 * kTargetElfMachine. Anything else is refused with a reason that quotes its first bytes, and every
 * refusal shares one opening through refused().
 */
#include "weft/plugins/updater/executable_format.hpp"

#include <elf.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "weft/core/build_target.hpp"
#include "weft/core/error.hpp"
#include "weft/core/hex.hpp"

namespace weft::plugins {

// Keeps the header's plain numbers in step with the <elf.h> constants they stand for, so a change
// to either breaks the build.
static_assert(kTargetElfMachine == (kTargetArch == "x86_64" ? EM_X86_64 : EM_AARCH64));

namespace {

// e_ident, then e_type, then e_machine: all the header this check reads.
constexpr std::size_t kMachineOffset = EI_NIDENT + 2;

std::unexpected<Error> refused(const std::string& reason) {
    return fail("the package is not a program for this machine: " + reason);
}

// The first bytes in hex, so that a refusal says what was sent instead (1f 8b is gzip, and
// so on).
std::string leading_bytes(std::span<const std::uint8_t> bytes) {
    std::string out;
    // At most four bytes, as lowercase hex pairs separated by single spaces; fewer when the input
    // is shorter.
    for (std::size_t i = 0; i < bytes.size() && i < 4; ++i) {
        if (i != 0) {
            out.push_back(' ');
        }
        append_hex_byte(out, bytes[i], HexCase::Lower);
    }
    return out;
}

}  // namespace

Result<void> check_executable_format(std::span<const std::uint8_t> bytes) {
    if (bytes.size() >= 2 && bytes[0] == '#' && bytes[1] == '!') {
        return {};
    }
    const bool elf = bytes.size() >= SELFMAG && bytes[EI_MAG0] == ELFMAG0 &&
                     bytes[EI_MAG1] == ELFMAG1 && bytes[EI_MAG2] == ELFMAG2 &&
                     bytes[EI_MAG3] == ELFMAG3;
    if (!elf) {
        // Handled apart because an empty input would leave nothing to quote in the message below.
        if (bytes.empty()) {
            return refused("it is empty");
        }
        return refused(
            "it is neither an ELF executable nor an interpreter "
            "script (it starts with " +
            leading_bytes(bytes) + ")");
    }
    if (bytes.size() < kMachineOffset + 2) {
        return refused("its ELF header is cut short");
    }
    if (bytes[EI_CLASS] != ELFCLASS64) {
        return refused("it is not a 64-bit ELF file");
    }
    if (bytes[EI_DATA] != ELFDATA2LSB) {
        return refused("it is not a little-endian ELF file");
    }
    // Read as little-endian, which the check above guarantees: bytes 0x3e then 0x00 give 62.
    const unsigned machine = bytes[kMachineOffset] | (unsigned{bytes[kMachineOffset + 1]} << 8U);
    if (machine != kTargetElfMachine) {
        return refused("it is an ELF file for machine " + std::to_string(machine) + ", not for " +
                       std::string(kTargetArch));
    }
    return {};
}

}  // namespace weft::plugins
