#pragma once

// What the async run time sleeps on: real time for the desktop, a virtual clock that tests
// advance by hand so that waits of seconds take none.

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

namespace weft {

class Clock {
  public:
    virtual ~Clock() = default;
    // Suspends the calling coroutine for `duration` without blocking a thread.
    virtual asio::awaitable<void> sleep(std::chrono::milliseconds duration) = 0;
    // Forgets every sleeper without resuming it; their coroutines are destroyed. Called once
    // the run time's workers have stopped, when an application is torn down.
    virtual void drop_sleepers() {}
};

class SteadyClock final : public Clock {
  public:
    asio::awaitable<void> sleep(std::chrono::milliseconds duration) override;
};

// Time stands still until advance() is called; sleepers whose deadline has come are resumed
// on their own executor, in deadline order.
class VirtualClock final : public Clock {
  public:
    asio::awaitable<void> sleep(std::chrono::milliseconds duration) override;

    void drop_sleepers() override;

    void advance(std::chrono::milliseconds by);
    [[nodiscard]] std::chrono::milliseconds now() const;
    // Number of coroutines waiting in sleep().
    [[nodiscard]] std::size_t sleepers() const;

  private:
    struct Sleeper {
        asio::any_io_executor executor;
        std::function<void()> resume;
    };
    mutable std::mutex mutex_;
    std::chrono::milliseconds now_{0};
    std::uint64_t sequence_ = 0;
    std::multimap<std::pair<std::chrono::milliseconds, std::uint64_t>, Sleeper> sleepers_;
};

}  // namespace weft
