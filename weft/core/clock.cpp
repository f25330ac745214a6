/*
 * SteadyClock waits on a real asio timer. VirtualClock parks each sleeper's completion handler in
 * a multimap keyed by deadline and then sequence number, so sleepers with the same deadline resume
 * in the order they called sleep. advance moves time forward, takes the due sleepers out under the
 * lock and posts their resumption after releasing it.
 */
#include "weft/core/clock.hpp"

#include <asio/async_result.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <memory>
#include <utility>
#include <vector>

namespace weft {

asio::awaitable<void> SteadyClock::sleep(std::chrono::milliseconds duration) {
    asio::steady_timer timer(co_await asio::this_coro::executor, duration);
    co_await timer.async_wait(asio::use_awaitable);
}

asio::awaitable<void> VirtualClock::sleep(std::chrono::milliseconds duration) {
    auto executor = co_await asio::this_coro::executor;
    co_await asio::async_initiate<decltype(asio::use_awaitable), void()>(
        [this, duration, executor](auto handler) {
            // The completion handler is move-only; std::function needs a copyable callable.
            auto shared = std::make_shared<decltype(handler)>(std::move(handler));
            std::lock_guard lock(mutex_);
            // Two 100 ms sleeps at time 0 get keys (100, 0) and (100, 1), so the map never holds
            // equal keys and keeps call order.
            sleepers_.emplace(std::pair{now_ + duration, sequence_++},
                              Sleeper{executor, [shared] { (*shared)(); }});
        },
        asio::use_awaitable);
}

void VirtualClock::advance(std::chrono::milliseconds by) {
    std::vector<Sleeper> due;
    {
        std::lock_guard lock(mutex_);
        now_ += by;
        // With deadlines 50, 100 and 150, advance(100) from 0 takes out the first two; the third
        // stays.
        while (!sleepers_.empty() && sleepers_.begin()->first.first <= now_) {
            due.push_back(std::move(sleepers_.begin()->second));
            sleepers_.erase(sleepers_.begin());
        }
    }
    for (auto& sleeper : due) {
        // Posted outside the lock, so a resumed coroutine can call sleep again without blocking on
        // the mutex.
        asio::post(sleeper.executor, std::move(sleeper.resume));
    }
}

void VirtualClock::drop_sleepers() {
    decltype(sleepers_) dropped;
    {
        std::lock_guard lock(mutex_);
        // The handlers are destroyed when `dropped` leaves scope, after the lock is released.
        dropped.swap(sleepers_);
    }
}

std::chrono::milliseconds VirtualClock::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

std::size_t VirtualClock::sleepers() const {
    std::lock_guard lock(mutex_);
    return sleepers_.size();
}

}  // namespace weft
