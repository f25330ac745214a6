#pragma once

// The application-wide async run time: a thread pool that runs detached coroutine tasks.
// Owned by the application; lives until the process ends.

#include <asio/awaitable.hpp>
#include <asio/thread_pool.hpp>
#include <chrono>
#include <memory>

#include "weft/core/clock.hpp"

namespace weft {

class AsyncRuntime {
  public:
    AsyncRuntime(std::size_t threads, std::shared_ptr<Clock> clock);
    AsyncRuntime(const AsyncRuntime&) = delete;
    AsyncRuntime& operator=(const AsyncRuntime&) = delete;
    ~AsyncRuntime();

    // Starts `task` on a worker thread; nothing waits for it and nothing cancels it. An
    // exception escaping the task is swallowed: a task's failure never ends the program.
    void spawn(asio::awaitable<void> task);

    // Suspends the calling task on the run time's clock.
    asio::awaitable<void> sleep(std::chrono::milliseconds duration);

    // Stops the workers and waits for them; queued tasks never run. For tear-down only.
    void stop();

    asio::thread_pool& pool() noexcept { return pool_; }
    Clock& clock() noexcept { return *clock_; }

  private:
    asio::thread_pool pool_;
    std::shared_ptr<Clock> clock_;
};

}  // namespace weft
