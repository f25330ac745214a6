#pragma once

// Shell-style patterns for window and webview labels, matched with fnmatch(3): `*`, `?` and
// bracket expressions, case-sensitive, with `/` and a leading `.` treated like any other
// character.

#include <string>
#include <string_view>
#include <utility>

#include "weft/core/error.hpp"

namespace weft {

// A validated pattern. Copyable value type; owns its text. Immutable, so one pattern may be
// matched from several threads at once.
class GlobPattern {
  public:
    // Rejects what fnmatch(3) cannot be given faithfully (an embedded NUL, which would cut the
    // pattern short) and what it would silently read differently from how it is written (an
    // unterminated bracket expression, a trailing backslash).
    static Result<GlobPattern> compile(std::string_view pattern);

    // Whether `label` matches as a whole. A label holding a NUL never matches: fnmatch(3) would
    // see only the part before it.
    [[nodiscard]] bool matches(std::string_view label) const;

    [[nodiscard]] const std::string& text() const noexcept { return text_; }

    friend bool operator==(const GlobPattern&, const GlobPattern&) = default;

  private:
    explicit GlobPattern(std::string text);

    std::string text_;
    // No wildcard, bracket or escape: fnmatch(3) would compare byte for byte, so we do.
    bool literal_ = false;
};

}  // namespace weft
