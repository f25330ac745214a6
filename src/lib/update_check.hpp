#pragma once

// The one update check of a launch: shortly after start-up the updater is asked once whether
// the server offers a newer release, and the page is told of one. Every failure is silent.

#include <asio/awaitable.hpp>
#include <chrono>

#include "weft/app/app_handle.hpp"
#include "weft/app/async_runtime.hpp"

namespace tovra {

// Measured on the monotonic clock from the moment the task first runs.
inline constexpr std::chrono::milliseconds UPDATE_CHECK_DELAY{std::chrono::seconds{8}};

asio::awaitable<void> check_for_update_task(weft::AppHandle app);

// Starts the task detached on `runtime`; nothing waits for it and nothing cancels it.
void spawn_update_check(weft::AsyncRuntime& runtime, asio::awaitable<void> task);

}  // namespace tovra
