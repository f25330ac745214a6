#pragma once

// Semantic Versioning 2.0.0 (https://semver.org): the strict text form, its canonical
// printing and its precedence.

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "weft/core/error.hpp"

namespace weft {

// A semantic version. Copyable value type; owns its identifiers. `parse` only ever produces
// well-formed values; a value assembled by hand is printed and compared as given.
struct SemVer {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    // The dot-separated identifiers after "-" and after "+", in text order; empty when absent.
    // (The braces let `SemVer{1, 0, 5}` leave them out without a missing-initializer warning.)
    std::vector<std::string> pre{};
    std::vector<std::string> build{};

    // The grammar of SemVer 2.0.0, nothing more: no leading "v", no surrounding blanks, no
    // leading zero in a numeric part or numeric pre-release identifier, no empty identifier.
    // The three numeric parts must fit in 64 bits; numeric pre-release identifiers may be of
    // any length (they are compared digit by digit, never converted).
    static Result<SemVer> parse(std::string_view text);

    // major.minor.patch[-pre][+build]; `parse(v.to_string())` gives back `v`.
    [[nodiscard]] std::string to_string() const;

    // Precedence as SemVer 2.0.0 defines it: build metadata is ignored, so 1.0.5+x == 1.0.5.
    // Equality is therefore "same precedence", not "same text"; the ordering is weak because
    // two equivalent versions may still print differently.
    friend std::weak_ordering operator<=>(const SemVer& a, const SemVer& b) noexcept;
    friend bool operator==(const SemVer& a, const SemVer& b) noexcept;
};

// Precedence, and when that is equal, the build metadata: identifier by identifier as for a
// pre-release (numeric below alphanumeric, numbers by value, text by ASCII order), where a
// version without build metadata, or with fewer identifiers that all match, ranks lower.
// This is the order an update check needs, so that a release that only adds build metadata
// counts as newer. Build identifiers may carry leading zeros; equal numbers that differ only
// in them ("01" and "1") are told apart by their text, so the result is equal only for
// versions that print the same.
[[nodiscard]] std::strong_ordering compare_with_build(const SemVer& a, const SemVer& b) noexcept;

}  // namespace weft
