#include "src/lib/update_check.hpp"

#include <asio/awaitable.hpp>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "weft/app/app_handle.hpp"
#include "weft/plugins/updater/update.hpp"
#include "weft/plugins/updater/updater.hpp"
#include "weft/plugins/updater/updater_state.hpp"

namespace tovra {

asio::awaitable<void> check_for_update_task(weft::AppHandle app) {
    co_await app.async_runtime().sleep(UPDATE_CHECK_DELAY);
    // The updater plugin is registered at start-up, so its state is always there.
    const auto state = app.try_state<weft::plugins::UpdaterState>();
    if (!state) {
        co_return;
    }
    auto updater = weft::plugins::Updater::build(*state);
    if (!updater) {
        co_return;
    }
    // Blocking, but on a worker of the run time: never the main thread.
    const auto update = updater->check();
    if (!update) {
        co_return;
    }
    if (const std::optional<weft::plugins::Update>& found = *update; found.has_value()) {
        (void)app.emit("desktop:update-available", nlohmann::json(found->version).dump());
    }
}

void spawn_update_check(weft::AsyncRuntime& runtime, asio::awaitable<void> task) {
    runtime.spawn(std::move(task));
}

}  // namespace tovra
