/*
 * Exercises the app layer's runtime pieces. A virtual clock wakes coroutine sleepers only when it
 * is advanced to their deadline. The invoke resolver answers a page exactly once. The
 * string-argument check on an invoke body is tested. The event bus hands delivery to a main-thread
 * runner. Effects on worker threads are awaited by polling instead of fixed sleeps.
 */
#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "weft/app/async_runtime.hpp"
#include "weft/app/event_bus.hpp"
#include "weft/app/invoke.hpp"

namespace weft {
namespace {

using namespace std::chrono_literals;

// Polls up to 500 times at 2 ms each, about one second in all, then checks once more, so a result
// reached on the last try still counts.
bool eventually(const std::function<bool()>& done) {
    for (int i = 0; i < 500 && !done(); ++i) {
        std::this_thread::sleep_for(2ms);
    }
    return done();
}

TEST(VirtualClock, SleepersWakeOnlyWhenTheirTimeHasCome) {
    auto clock = std::make_shared<VirtualClock>();
    AsyncRuntime runtime(2, clock);
    std::atomic<int> woke{0};
    auto sleeper = [&](std::chrono::milliseconds d) -> asio::awaitable<void> {
        co_await runtime.sleep(d);
        ++woke;
    };
    runtime.spawn(sleeper(8000ms));
    runtime.spawn(sleeper(9000ms));
    // Both sleepers must be registered with the clock before it moves, so the advances below
    // measure their deadlines.
    ASSERT_TRUE(eventually([&] { return clock->sleepers() == 2; }));

    // One millisecond short of the 8000 ms deadline. The 20 ms real sleep gives a wrongly woken
    // sleeper time to show before the count is read.
    clock->advance(7999ms);
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(woke, 0);
    clock->advance(1ms);
    EXPECT_TRUE(eventually([&] { return woke == 1; }));
    // 8000 + 1000 reaches the second deadline of 9000 ms exactly, and now() reports that sum.
    clock->advance(1000ms);
    EXPECT_TRUE(eventually([&] { return woke == 2; }));
    EXPECT_EQ(clock->now(), 9000ms);
}

TEST(VirtualClock, DroppedSleepersNeverRunAndFreeTheirTasks) {
    auto clock = std::make_shared<VirtualClock>();
    auto owned = std::make_shared<int>(1);
    std::weak_ptr<int> watch = owned;
    {
        AsyncRuntime runtime(1, clock);
        // The task holds the only shared_ptr to the int, so the weak_ptr expires only once the
        // suspended coroutine frame is destroyed.
        runtime.spawn([](std::shared_ptr<int> held, AsyncRuntime& rt) -> asio::awaitable<void> {
            co_await rt.sleep(1000ms);
            *held = 2;
        }(std::move(owned), runtime));
        ASSERT_TRUE(eventually([&] { return clock->sleepers() == 1; }));
        // The runtime is stopped first and the sleepers are dropped after, so the task is
        // discarded without resuming and the write of 2 never happens.
        runtime.stop();
        clock->drop_sleepers();
    }
    EXPECT_TRUE(watch.expired());
}

TEST(InvokeResolver, AnswersExactlyOnceWhoeverRacesToReply) {
    std::atomic<int> sent{0};
    std::string last;
    {
        InvokeResolver resolver([&](bool, std::string json) {
            ++sent;
            last = std::move(json);
        });
        std::vector<std::thread> racers;
        for (int i = 0; i < 8; ++i) {
            // Each racer holds its own copy of the resolver, yet only one send is counted across
            // all eight, so the copies share a single answer.
            racers.emplace_back([resolver, i] {
                if (i % 2 == 0) {
                    resolver.resolve(i);
                } else {
                    resolver.reject("no");
                }
            });
        }
        for (auto& racer : racers) {
            racer.join();
        }
        EXPECT_TRUE(resolver.answered());
    }
    EXPECT_EQ(sent, 1);
}

TEST(InvokeResolver, AChannelDroppedUnansweredStillSettlesThePage) {
    std::vector<std::pair<bool, std::string>> sent;
    {
        // Destroyed without resolve or reject, the resolver still sends exactly once, with ok
        // false.
        InvokeResolver resolver([&](bool ok, std::string json) { sent.emplace_back(ok, json); });
    }
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_FALSE(sent[0].first);
}

TEST(Invoke, StringArgumentsNameTheKeyAndCommandWhenInvalid) {
    auto make = [](InvokeBody body) {
        return Invoke{.command = "open_external",
                      .window_label = "main",
                      .webview_label = "main",
                      .page_url = "",
                      .body = std::move(body),
                      .resolver = InvokeResolver([](bool, std::string) {}),
                      .app = AppHandle(nullptr)};
    };
    EXPECT_EQ(*make(nlohmann::json{{"url", "x"}}).string_arg("url"), "x");
    // A missing key, a non-string value, a binary body and a non-object body each fail, and the
    // message names both the key and the command.
    for (const InvokeBody& bad :
         {InvokeBody(nlohmann::json::object()), InvokeBody(nlohmann::json{{"url", 1}}),
          InvokeBody(std::vector<std::uint8_t>{1, 2}), InvokeBody(nlohmann::json::array())}) {
        const auto got = make(bad).string_arg("url");
        ASSERT_FALSE(got.has_value());
        EXPECT_NE(got.error().message().find("`url`"), std::string::npos);
        EXPECT_NE(got.error().message().find("`open_external`"), std::string::npos);
    }
}

TEST(EventBus, DeliversToEveryListenerOfTheNameOnTheMainThread) {
    EventBus bus;
    std::vector<std::function<void()>> main_queue;
    std::mutex queue_mutex;
    bus.set_main_thread_runner([&](std::function<void()> task) {
        std::lock_guard lock(queue_mutex);
        main_queue.push_back(std::move(task));
    });
    std::vector<std::string> seen;
    const EventId a = bus.listen("x", [&](const Event& e) { seen.push_back("a" + e.payload); });
    bus.listen("x", [&](const Event& e) { seen.push_back("b" + e.payload); });
    bus.listen("y", [&](const Event& e) { seen.push_back("y" + e.payload); });
    std::vector<std::string> paged;
    bus.set_page_sink([&](const Event& e, const EventTarget&) { paged.push_back(e.name); });

    // The emit runs on another thread and delivery goes through the queued runner, so listeners
    // see nothing until the test runs the queue itself.
    std::thread([&] { bus.emit(Event{"x", "1", {}}); }).join();
    EXPECT_TRUE(seen.empty()) << "delivered off the main thread";
    for (auto& task : main_queue) {
        task();
    }
    main_queue.clear();
    EXPECT_EQ(seen, (std::vector<std::string>{"a1", "b1"}));
    EXPECT_EQ(paged, std::vector<std::string>{"x"});

    bus.unlisten(a);
    bus.emit(Event{"x", "2", {}});
    for (auto& task : main_queue) {
        task();
    }
    // Only listener b is left on x, so the second emit adds one entry.
    EXPECT_EQ(seen.back(), "b2");
    EXPECT_EQ(seen.size(), 3U);
}

}  // namespace
}  // namespace weft
