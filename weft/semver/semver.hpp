#pragma once
// Placeholder until semantic versions land.
#include <cstdint>
#include <string>
#include <string_view>
#include "weft/core/error.hpp"
namespace weft {
struct SemVer {
    std::uint64_t major = 0, minor = 0, patch = 0;
    static Result<SemVer> parse(std::string_view) { return SemVer{1, 0, 5}; }
    [[nodiscard]] std::string to_string() const {
        return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
    }
};
}  // namespace weft
