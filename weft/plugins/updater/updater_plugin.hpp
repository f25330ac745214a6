#pragma once

// Checks for, downloads and installs signed updates. Its settings (the `updater` section) are
// kept as managed state (`UpdaterState`), from which every check builds an updater of its own.
// Page commands, each run on the async run time:
//   check                        → null, or the update's metadata with its `rid`
//   download {rid, onEvent?}     → null once the package is fetched and its signature holds
//   install {rid}                → null once the downloaded package replaced the program
//   download_and_install {rid, onEvent?}
// `onEvent` hears {event: "Started", contentLength}, {event: "Progress", chunkLength} and
// {event: "Finished"}.

#include <atomic>
#include <memory>
#include <string_view>

#include "weft/app/plugin.hpp"

namespace weft::plugins {

class PendingUpdates;

class UpdaterPlugin final : public Plugin {
  public:
    static constexpr std::string_view kName = "updater";
    UpdaterPlugin();
    [[nodiscard]] std::string_view name() const override { return kName; }
    Result<void> initialize(const AppHandle& app, const nlohmann::json* settings) override;
    bool handle(std::string_view command, Invoke& invoke) override;

  private:
    std::shared_ptr<PendingUpdates> pending_;
    // One check and one download at a time: each holds a worker thread (and a download up to
    // a whole package in memory) for as long as the server takes, so a page that loops must
    // not be able to take every worker.
    std::shared_ptr<std::atomic<bool>> checking_ = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> downloading_ = std::make_shared<std::atomic<bool>>(false);
};

inline std::unique_ptr<Plugin> make_updater_plugin() {
    return std::make_unique<UpdaterPlugin>();
}

}  // namespace weft::plugins
