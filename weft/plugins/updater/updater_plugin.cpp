/*
 * Serves the page's updater commands. initialize reads the settings into an UpdaterState. handle
 * runs on the calling thread: it takes a busy flag where one applies, binds the request to a
 * closure, and spawns that closure on the async runtime. check stores a found update in
 * PendingUpdates under a rid. download and download_and_install look that rid up and fetch the
 * package, sending progress through a ProgressCoalescer to the page's channel. install needs a
 * package that an earlier download kept under the same rid.
 */
#include "weft/plugins/updater/updater_plugin.hpp"

#include <asio/awaitable.hpp>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "weft/app/app_handle.hpp"
#include "weft/app/async_runtime.hpp"
#include "weft/app/channel.hpp"
#include "weft/app/invoke.hpp"
#include "weft/config/package_info.hpp"
#include "weft/plugins/updater/pending_updates.hpp"
#include "weft/plugins/updater/progress_coalescer.hpp"
#include "weft/plugins/updater/update_package.hpp"
#include "weft/plugins/updater/updater.hpp"
#include "weft/plugins/updater/updater_settings.hpp"
#include "weft/plugins/updater/updater_state.hpp"

namespace weft::plugins {

namespace {

using nlohmann::json;

json metadata(std::uint64_t rid, const Update& update) {
    json out = json::object();
    out["rid"] = rid;
    out["version"] = update.version;
    out["currentVersion"] = update.current_version;
    // body carries the notes; date and body are null when the document had no pub_date or notes.
    out["date"] = update.date ? json(*update.date) : json(nullptr);
    out["body"] = update.notes ? json(*update.notes) : json(nullptr);
    out["target"] = update.target;
    out["downloadUrl"] = update.download_url.href();
    out["signature"] = update.signature;
    out["rawJson"] = update.raw_json;
    return out;
}

Result<std::uint64_t> rid_arg(const Invoke& invoke) {
    const auto* object = std::get_if<json>(&invoke.body);
    if (object != nullptr && object->is_object()) {
        const auto found = object->find("rid");
        // Only an unsigned JSON integer is accepted, so "rid": 1.0, -1 or "1" is rejected.
        if (found != object->end() && found->is_number_unsigned()) {
            return found->get<std::uint64_t>();
        }
    }
    return fail("invalid args `rid` for command `" + invoke.command +
                "`: expected the `rid` of an update that `check` returned");
}

// The page's progress callback, when it gave one.
Result<std::optional<Channel>> events_arg(const Invoke& invoke) {
    const auto* object = std::get_if<json>(&invoke.body);
    // No `onEvent` key means a download without events; a key that channel_arg cannot turn into a
    // channel is an error.
    if (object == nullptr || !object->is_object() || !object->contains("onEvent")) {
        return std::optional<Channel>();
    }
    auto channel = invoke.channel_arg("onEvent");
    if (!channel) {
        return std::unexpected(channel.error());
    }
    return std::optional<Channel>(std::move(*channel));
}

DownloadEvents to_page(const std::optional<Channel>& channel) {
    if (!channel) {
        // Without a channel every callback is left empty.
        return {};
    }
    // Shared by `progress` and `finished`, which the download reports one after the other
    // from the one thread it runs on.
    auto progress = std::make_shared<ProgressCoalescer>([channel](std::size_t length) {
        (void)channel->send(json{{"event", "Progress"}, {"chunkLength", length}}.dump());
    });
    // A page that went away stops hearing; the download itself goes on.
    return {
        .started =
            [channel](std::optional<std::uint64_t> length) {
                (void)channel->send(json{{"event", "Started"},
                                         {"contentLength", length ? json(*length) : json(nullptr)}}
                                        .dump());
            },
        .progress = [progress](std::size_t length) { progress->add(length); },
        .finished =
            [channel, progress] {
                // Flushing first means the chunk lengths the page heard add up to the whole body
                // before Finished arrives. When verification fails, `finished` never runs, and
                // bytes still gathered go unreported.
                progress->flush();
                (void)channel->send(json{{"event", "Finished"}}.dump());
            },
    };
}

void check(const Invoke& invoke, const std::shared_ptr<PendingUpdates>& pending) {
    const auto state = invoke.app.try_state<UpdaterState>();
    auto updater = Updater::build(*state);
    if (!updater) {
        invoke.resolver.reject(updater.error().message());
        return;
    }
    const auto update = updater->check();
    if (!update) {
        invoke.resolver.reject(update.error().message());
        return;
    }
    if (const std::optional<Update>& found = *update; found.has_value()) {
        // The update is kept in pending under the rid that add returns, and the page passes that
        // rid back to download and install.
        const std::uint64_t rid = pending->add(*found);
        invoke.resolver.resolve(metadata(rid, *found));
    } else {
        // When there is no update, the call resolves with null instead of rejecting.
        invoke.resolver.resolve(nullptr);
    }
}

void download(const Invoke& invoke, const std::shared_ptr<PendingUpdates>& pending,
              const std::optional<Channel>& channel, bool then_install) {
    const auto rid = rid_arg(invoke);
    if (!rid) {
        invoke.resolver.reject(rid.error().message());
        return;
    }
    const auto update = pending->find(*rid);
    if (!update) {
        invoke.resolver.reject("no update with rid " + std::to_string(*rid));
        return;
    }
    const auto state = invoke.app.try_state<UpdaterState>();
    // Events are built per call, so each download gets its own coalescer.
    auto bytes = download_package(*state, *update, to_page(channel));
    if (!bytes) {
        invoke.resolver.reject(bytes.error().message());
        return;
    }
    // download_and_install writes the fresh bytes at once; a plain download keeps them under the
    // rid for a later install.
    if (then_install) {
        if (auto installed = install_package(*state, *update, *bytes); !installed) {
            invoke.resolver.reject(installed.error().message());
            return;
        }
    } else {
        pending->keep_package(*rid, std::move(*bytes));
    }
    invoke.resolver.resolve(nullptr);
}

void install(const Invoke& invoke, const std::shared_ptr<PendingUpdates>& pending) {
    const auto rid = rid_arg(invoke);
    if (!rid) {
        invoke.resolver.reject(rid.error().message());
        return;
    }
    const auto update = pending->find(*rid);
    // Both must be there; a rid from check that was never downloaded gets the same message as an
    // unknown one.
    const auto bytes = pending->package(*rid);
    if (!update || !bytes) {
        invoke.resolver.reject("no downloaded package for rid " + std::to_string(*rid) +
                               ": download it first");
        return;
    }
    const auto state = invoke.app.try_state<UpdaterState>();
    if (auto installed = install_package(*state, *update, *bytes); !installed) {
        invoke.resolver.reject(installed.error().message());
        return;
    }
    invoke.resolver.resolve(nullptr);
}

// The commands block on the network, so each runs as a task of the async run time.
asio::awaitable<void> run_task(std::function<void()> work) {
    // The work runs straight through with no co_await, so the whole command occupies the thread
    // that runs this task until it ends.
    work();
    co_return;
}

// Holds a plugin's one-at-a-time flag for the life of one command's work.
class BusyFlag {
  public:
    explicit BusyFlag(std::shared_ptr<std::atomic<bool>> flag) : flag_(std::move(flag)) {}
    BusyFlag(const BusyFlag&) = delete;
    BusyFlag& operator=(const BusyFlag&) = delete;
    BusyFlag(BusyFlag&&) = default;
    BusyFlag& operator=(BusyFlag&&) = delete;
    ~BusyFlag() {
        // A moved-from BusyFlag has a null flag_ and must not clear a flag that its successor
        // still holds.
        if (flag_) {
            flag_->store(false);
        }
    }

    // Null when the flag was already held.
    static std::shared_ptr<BusyFlag> take(const std::shared_ptr<std::atomic<bool>>& flag) {
        // exchange sets the flag and returns its old value in one step, so of two callers racing
        // here only one sees false.
        if (flag->exchange(true)) {
            return nullptr;
        }
        // It is held through a shared_ptr because BusyFlag cannot be copied and std::function
        // needs a copyable closure.
        return std::make_shared<BusyFlag>(flag);
    }

  private:
    std::shared_ptr<std::atomic<bool>> flag_;
};

}  // namespace

UpdaterPlugin::UpdaterPlugin() : pending_(std::make_shared<PendingUpdates>()) {}

Result<void> UpdaterPlugin::initialize(const AppHandle& app, const nlohmann::json* settings) {
    auto read = read_updater_settings(settings);
    if (!read) {
        return std::unexpected(read.error());
    }
    // The state is built once here; each check takes its settings, version and transport from it.
    app.manage(std::make_shared<UpdaterState>(std::move(*read), app.package_info().version,
                                              app.trusted_certificate_files()));
    return {};
}

bool UpdaterPlugin::handle(std::string_view command, Invoke& invoke) {
    AsyncRuntime& runtime = invoke.app.async_runtime();
    // Each runs on a worker: the HTTP requests block, and never on the main thread.
    std::function<void()> work;
    if (command == "check") {
        // check and download use separate flags: a check may run beside a download, but two checks
        // or two downloads never run together; install takes no flag.
        auto busy = BusyFlag::take(checking_);
        if (!busy) {
            invoke.resolver.reject("an update check is already in progress");
            return true;
        }
        // The closure owns the busy handle, so the flag stays set until the closure is destroyed
        // after its work.
        work = [invoke = std::move(invoke), pending = pending_, busy = std::move(busy)] {
            check(invoke, pending);
        };
    } else if (command == "download" || command == "download_and_install") {
        // The callback is bound now, on the main thread, to the document that called: by the
        // time a worker runs the download the page may have moved on.
        auto channel = events_arg(invoke);
        // A bad onEvent is rejected before the download flag is taken, so it never blocks another
        // download.
        if (!channel) {
            invoke.resolver.reject(channel.error().message());
            return true;
        }
        auto busy = BusyFlag::take(downloading_);
        if (!busy) {
            invoke.resolver.reject("an update download is already in progress");
            return true;
        }
        work = [invoke = std::move(invoke), pending = pending_, channel = std::move(*channel),
                busy = std::move(busy), then_install = command == "download_and_install"] {
            download(invoke, pending, channel, then_install);
        };
    } else if (command == "install") {
        work = [invoke = std::move(invoke), pending = pending_] { install(invoke, pending); };
    } else {
        // false reports the command as not handled here; every true return has either already
        // answered or handed the answer to a spawned task.
        return false;
    }
    runtime.spawn(run_task(std::move(work)));
    return true;
}

}  // namespace weft::plugins
