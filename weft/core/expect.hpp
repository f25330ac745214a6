#pragma once

// For values built from compiled-in constants: a failure there is a defect of the program, not a
// condition to recover from, so it ends the process before any half-built state escapes.

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "weft/core/error.hpp"

namespace weft {

// The text printed before the error's own description.
inline constexpr std::string_view kExpectFailureText = "a parse that may not fail failed";

// Prints `what`, a colon, a blank and the error's description to standard error, then aborts.
[[noreturn]] inline void abort_with_error(std::string_view what, const Error& error) {
    std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(what.size()), what.data(),
                 error.message().c_str());
    std::fflush(stderr);
    std::abort();
}

// The value of `result`; on an error, aborts as above.
template <typename T>
T expect_ok(Result<T> result, std::string_view what = kExpectFailureText) {
    if (!result) abort_with_error(what, result.error());
    return std::move(*result);
}

inline void expect_ok(Result<void> result, std::string_view what = kExpectFailureText) {
    if (!result) abort_with_error(what, result.error());
}

}  // namespace weft
