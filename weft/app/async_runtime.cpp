/*
 * Wraps an asio thread pool and a clock: spawn detaches coroutines onto the pool, and sleep awaits
 * the clock.
 */
#include "weft/app/async_runtime.hpp"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <exception>
#include <utility>

namespace weft {

AsyncRuntime::AsyncRuntime(std::size_t threads, std::shared_ptr<Clock> clock)
    : pool_(threads), clock_(std::move(clock)) {}

AsyncRuntime::~AsyncRuntime() {
    // Joins the workers here, while clock_ still exists for tasks that sleep; clock_ is declared
    // after pool_, so it is destroyed first.
    stop();
}

void AsyncRuntime::stop() {
    pool_.stop();
    pool_.join();
}

void AsyncRuntime::spawn(asio::awaitable<void> task) {
    asio::co_spawn(pool_, std::move(task), [](const std::exception_ptr&) {});
}

asio::awaitable<void> AsyncRuntime::sleep(std::chrono::milliseconds duration) {
    co_await clock_->sleep(duration);
}

}  // namespace weft
