/*
 * Tests the start-up pieces that run before the event loop. One test fixes the order of the
 * plugins make_desktop_builder registers. Others check run_on_thread_with_stack, which runs work
 * on a new thread with a given stack size and name and has finished it by the time it returns.
 * build_context_on_context_thread creates the app context on that thread and aborts with a message
 * when the thread cannot be made.
 */
#include <pthread.h>

#include <string>
#include <vector>

#include "shell_fixture.hpp"
#include "src/lib/context_thread.hpp"

namespace tovra::testing {
namespace {

TEST(StartUp, PluginsAreRegisteredInOrder) {
    const weft::Builder builder = make_desktop_builder();
    std::vector<std::string> names;
    for (const auto& plugin : builder.plugins()) {
        names.emplace_back(plugin->name());
    }
    // The list fixes the exact order, so adding or moving a plugin means updating it.
    EXPECT_EQ(names, (std::vector<std::string>{"single-instance", "os", "shell", "opener",
                                               "process", "notification", "deep-link", "updater"}));
}

TEST(StartUp, TheContextThreadHasAnEightMebibyteStackAndItsName) {
    // 8'388'608 is 8 × 1024 × 1024 bytes, the 8MiB named in the abort message.
    EXPECT_EQ(CONTEXT_THREAD_STACK_SIZE, 8'388'608U);
    EXPECT_EQ(CONTEXT_THREAD_NAME.size(), 32U);

    std::size_t stack = 0;
    std::string name;
    bool ran = false;
    const auto started =
        run_on_thread_with_stack(CONTEXT_THREAD_STACK_SIZE, CONTEXT_THREAD_NAME, [&] {
            pthread_attr_t attributes;
            pthread_getattr_np(pthread_self(), &attributes);
            pthread_attr_getstacksize(&attributes, &stack);
            pthread_attr_destroy(&attributes);
            // Linux thread names hold at most 15 characters plus the terminator, so the
            // 32-character name reads back as its first 15.
            char buffer[16] = {};
            pthread_getname_np(pthread_self(), buffer, sizeof buffer);
            name = buffer;
            ran = true;
        });
    ASSERT_TRUE(started.has_value()) << started.error().message();
    // Joined before returning: the work has finished.
    EXPECT_TRUE(ran);
    EXPECT_EQ(stack, CONTEXT_THREAD_STACK_SIZE);
    EXPECT_EQ(name, std::string(CONTEXT_THREAD_NAME.substr(0, 15)));
}

TEST(StartUp, AThreadThatCannotBeCreatedIsReportedWithTheSystemsReason) {
    // A stack below the system's minimum is refused before any thread exists.
    const auto started = run_on_thread_with_stack(1, CONTEXT_THREAD_NAME, [] {});
    ASSERT_FALSE(started.has_value());
    EXPECT_FALSE(started.error().message().empty());
}

TEST(StartUpDeathTest, ContextThreadFailurePrintsTheMessageAndAborts) {
    // With an argument of 1 the thread cannot be created. The regex anchors the message at the
    // start of the output and ends it with the system's reason text.
    EXPECT_DEATH(build_context_on_context_thread(1),
                 "^unable to create thread with 8MiB stack: Invalid argument\n");
}

TEST(StartUp, TheContextBuiltOnItsThreadIsWhole) {
    const weft::AppContext context = build_context_on_context_thread();
    ASSERT_EQ(context.configuration.windows.size(), 1U);
    EXPECT_EQ(context.configuration.windows[0].label, "main");
}

}  // namespace
}  // namespace tovra::testing
