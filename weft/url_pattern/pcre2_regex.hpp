#pragma once

// A compiled PCRE2 regular expression over UTF-8 text. The compiled code is immutable and
// shared by reference count, so copies are cheap and may match concurrently from any thread:
// each thread matches with match data of its own.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "weft/core/error.hpp"

struct pcre2_real_code_8;

namespace weft::url_pattern_detail {

class Pcre2Regex {
public:
    // Compiles PCRE2 syntax (as produced by translate_ecmascript_regexp) in UTF mode, with
    // $ matching only at the very end, JIT-compiled when the library supports it.
    static Result<Pcre2Regex> compile(std::string_view pattern, bool ignore_case);

    // Whether the expression matches somewhere in `subject` (valid UTF-8).
    [[nodiscard]] bool matches(std::string_view subject) const;

    // Matches and fills `groups` with capture groups 1..capture_count() (nullopt for a group
    // that did not take part). The views point into `subject`. Returns false on no match.
    [[nodiscard]] bool match(std::string_view subject,
                             std::vector<std::optional<std::string_view>>& groups) const;

    [[nodiscard]] std::uint32_t capture_count() const noexcept { return capture_count_; }

private:
    Pcre2Regex(std::shared_ptr<const pcre2_real_code_8> code, std::uint32_t captures)
        : code_(std::move(code)), capture_count_(captures) {}

    // Runs the match; on success returns the output vector (2 entries per group, group 0
    // first), valid until the next match on this thread.
    [[nodiscard]] const std::size_t* run(std::string_view subject) const;

    std::shared_ptr<const pcre2_real_code_8> code_;
    std::uint32_t capture_count_ = 0;
};

}  // namespace weft::url_pattern_detail
