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
    // $ matching only at the very end, JIT-compiled when the library supports it. The
    // reported groups are the ones named "g1" to "g<group_count>".
    static Result<Pcre2Regex> compile(std::string_view pattern, bool ignore_case,
                                      std::uint32_t group_count = 0);

    // Whether the expression matches somewhere in `subject` (valid UTF-8).
    [[nodiscard]] bool matches(std::string_view subject) const;

    // Matches and fills `groups` with groups g1..g<group_count> (nullopt for a group that did
    // not take part). The views point into `subject`. Returns false on no match.
    [[nodiscard]] bool match(std::string_view subject,
                             std::vector<std::optional<std::string_view>>& groups) const;

  private:
    Pcre2Regex(std::shared_ptr<const pcre2_real_code_8> code, std::uint32_t captures,
               std::vector<std::uint32_t> group_numbers)
        : code_(std::move(code)),
          capture_count_(captures),
          group_numbers_(std::move(group_numbers)) {}

    // Runs the match; on success returns the output vector (2 entries per group, group 0
    // first), valid until the next match on this thread.
    [[nodiscard]] const std::size_t* run(std::string_view subject) const;

    std::shared_ptr<const pcre2_real_code_8> code_;
    std::uint32_t capture_count_ = 0;           // every PCRE2 group, hidden ones included
    std::vector<std::uint32_t> group_numbers_;  // PCRE2 number of g1, g2, ...
};

}  // namespace weft::url_pattern_detail
