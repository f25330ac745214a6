#include "src/lib/update_check.hpp"

#include <utility>

namespace tovra {

asio::awaitable<void> check_for_update_task(weft::AppHandle app) {
    (void)app;
    co_return;
}

void spawn_update_check(weft::AsyncRuntime& runtime, asio::awaitable<void> task) {
    runtime.spawn(std::move(task));
}

}  // namespace tovra
