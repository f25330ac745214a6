#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "weft/core/error.hpp"

namespace weft {

// For results that cannot fail with the program's own constants: a failure is a build
// mistake, so it prints "<what>: <error>" to standard error and aborts the process.
template <class T>
T expect_ok(Result<T> result, std::string_view what) {
    if (!result) {
        const std::string& message = result.error().message();
        std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(what.size()), what.data(),
                     static_cast<int>(message.size()), message.data());
        std::abort();
    }
    return std::move(*result);
}

}  // namespace weft
