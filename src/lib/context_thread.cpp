/*
 * Runs a piece of work on a new pthread whose stack size and name are set explicitly, then waits
 * for it to finish, so the caller sees an ordinary synchronous call. The application context is
 * built this way, and failing to start that thread aborts the process.
 */
#include "src/lib/context_thread.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "context/app_context/create_app_context.hpp"

namespace tovra {

namespace {

// Passed to the new thread by address; it lives on the caller's stack and stays valid because the
// caller joins before returning.
struct ThreadStart {
    std::string name;
    const std::function<void()>* work;
};

void* thread_main(void* raw) {
    auto* start = static_cast<ThreadStart*>(raw);
    // Linux keeps 15 bytes of a thread name; the rest is for people reading the code.
    const std::string kernel_name = start->name.substr(0, 15);
    pthread_setname_np(pthread_self(), kernel_name.c_str());
    (*start->work)();
    return nullptr;
}

// Owns one attribute object, which is initialised on construction and destroyed once when it goes
// out of scope; copying is deleted so it is never destroyed twice.
class ThreadAttributes {
  public:
    ThreadAttributes() { pthread_attr_init(&attributes_); }
    ThreadAttributes(const ThreadAttributes&) = delete;
    ThreadAttributes& operator=(const ThreadAttributes&) = delete;
    ~ThreadAttributes() { pthread_attr_destroy(&attributes_); }
    pthread_attr_t* get() { return &attributes_; }

  private:
    pthread_attr_t attributes_{};
};

}  // namespace

weft::Result<void> run_on_thread_with_stack(std::size_t stack_size, std::string_view name,
                                            const std::function<void()>& work) {
    ThreadAttributes attributes;
    if (const int error = pthread_attr_setstacksize(attributes.get(), stack_size); error != 0) {
        return weft::fail(std::strerror(error));
    }
    ThreadStart start{std::string(name), &work};
    pthread_t thread{};
    if (const int error = pthread_create(&thread, attributes.get(), thread_main, &start);
        error != 0) {
        return weft::fail(std::strerror(error));
    }
    if (const int error = pthread_join(thread, nullptr); error != 0) {
        return weft::fail(std::strerror(error));
    }
    return {};
}

weft::AppContext build_context_on_context_thread(std::size_t stack_size) {
    std::optional<weft::AppContext> context;
    // The lambda writes into context by reference, and the join inside the call means it has
    // finished before context is read.
    const auto started = run_on_thread_with_stack(stack_size, CONTEXT_THREAD_NAME, [&context] {
        context.emplace(create_app_context(program_asset_tables()));
    });
    if (!started) {
        std::fprintf(stderr, "unable to create thread with 8MiB stack: %s\n",
                     started.error().message().c_str());
        std::abort();
    }
    return std::move(*context);
}

}  // namespace tovra
