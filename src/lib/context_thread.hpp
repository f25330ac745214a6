#pragma once

// The short-lived thread that builds the application context. A std::thread cannot be given
// a stack size, so this is a pthread with explicit attributes.

#include <cstddef>
#include <functional>
#include <string_view>

#include "weft/app/app_context.hpp"
#include "weft/core/error.hpp"

namespace tovra {

inline constexpr std::size_t CONTEXT_THREAD_STACK_SIZE = 8'388'608;
// 32 characters; the kernel keeps only the first 15 of a thread's name.
inline constexpr std::string_view CONTEXT_THREAD_NAME = "tovra-generated-app-context-init";

// Runs `work` on a new thread with `stack_size` bytes of stack and the given name, and joins
// it at once. Fails with the system's description when the thread cannot be created.
weft::Result<void> run_on_thread_with_stack(std::size_t stack_size, std::string_view name,
                                            const std::function<void()>& work);

// Builds the application context on the context thread; if that thread cannot be created,
// prints "unable to create thread with 8MiB stack: …" and aborts.
weft::AppContext build_context_on_context_thread(
    std::size_t stack_size = CONTEXT_THREAD_STACK_SIZE);

}  // namespace tovra
