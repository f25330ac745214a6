// Which package bytes count as a program for this machine: a 64-bit little-endian ELF file for
// the processor this copy was built for, or an interpreter script.

#include "weft/plugins/updater/executable_format.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace weft::plugins {
namespace {

// An ELF header prefix: e_ident, e_type (ET_EXEC), then e_machine.
std::string elf_header(std::uint8_t elf_class, std::uint8_t data, std::uint16_t machine) {
    // Builds a 64-byte header: the magic, class, data and version bytes, zero padding to 16 bytes,
    // e_type, then e_machine. The literal is split so the hex escape ends before the E; written as
    // one string, the escape would swallow the next hex digit.
    std::string header =
        "\x7f"
        "ELF";
    header += static_cast<char>(elf_class);
    header += static_cast<char>(data);
    header += '\x01';  // EI_VERSION
    header.resize(16, '\0');
    header += std::string("\x02\x00", 2);
    // When data is 2, e_machine is written most significant byte first; any other value writes it
    // least significant first. This way each endianness case carries the machine number in its own
    // byte order.
    if (data == 2) {
        header += static_cast<char>(machine >> 8U);
        header += static_cast<char>(machine & 0xffU);
    } else {
        header += static_cast<char>(machine & 0xffU);
        header += static_cast<char>(machine >> 8U);
    }
    header.resize(64, '\0');
    return header;
}

// A machine number that always differs from the target's, for the other-processor case.
constexpr std::uint16_t kOtherMachine = kTargetElfMachine == 62 ? 183 : 62;

TEST(ExecutableFormat, OnlyProgramsForThisMachinePass) {
    struct Case {
        const char* what;
        std::string bytes;
        bool accepted;
        const char* reason;
    };
    // reason is a fragment the error message must contain. Refused non-ELF inputs show up to their
    // first four bytes in spaced hex; the 3-byte Windows case gives 4d 5a 90. The 19-byte cut
    // keeps the ident and e_type but only one of e_machine's two bytes.
    const std::vector<Case> cases = {
        {"this machine's ELF", elf_header(2, 1, kTargetElfMachine), true, ""},
        {"shell script", "#!/bin/sh\necho hi\n", true, ""},
        {"bare #!", "#!", true, ""},
        {"empty", "", false, "empty"},
        {"one #", "#", false, "neither"},
        {"gzip", std::string("\x1f\x8b\x08\x00\x00\x00", 6), false, "1f 8b 08 00"},
        {"ar archive (.deb)", "!<arch>\ndebian-binary   ", false, "21 3c 61 72"},
        {"Windows installer", "MZ\x90", false, "4d 5a 90"},
        {"other processor", elf_header(2, 1, kOtherMachine), false, "for machine"},
        {"32-bit", elf_header(1, 1, kTargetElfMachine), false, "64-bit"},
        {"big-endian", elf_header(2, 2, kTargetElfMachine), false, "little-endian"},
        {"magic only",
         "\x7f"
         "ELF",
         false, "cut short"},
        {"header cut before e_machine", elf_header(2, 1, kTargetElfMachine).substr(0, 19), false,
         "cut short"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::uint8_t> bytes(c.bytes.begin(), c.bytes.end());
        const auto result = check_executable_format(bytes);
        ASSERT_EQ(result.has_value(), c.accepted);
        if (!c.accepted) {
            const std::string& message = result.error().message();
            // rfind starting at position 0 checks that the message begins with the fixed prefix.
            EXPECT_EQ(message.rfind("the package is not a program for this machine: ", 0), 0U)
                << message;
            EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        }
    }
}

TEST(ExecutableFormat, ThisMachinesOwnProgramsPass) {
    // Reads a real binary of the running system, so the check must accept an actual program and
    // not only synthetic headers. A file that cannot be opened leaves bytes empty and fails the
    // assert.
    std::ifstream in("/bin/true", std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    const auto result = check_executable_format(bytes);
    EXPECT_TRUE(result) << result.error().message();
}

}  // namespace
}  // namespace weft::plugins
