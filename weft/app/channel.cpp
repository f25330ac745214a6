#include "weft/app/channel.hpp"

#include <deque>
#include <mutex>
#include <nlohmann/json.hpp>
#include <utility>

#include "weft/app/app_core.hpp"
#include "weft/app/invoke.hpp"
#include "weft/bridge/bridge_script.hpp"

namespace weft {

namespace {

// The key the bridge puts in place of a function argument.
constexpr std::string_view kChannelKey = "__weftChannel";

constexpr std::string_view kDocumentGone = "the page's document is gone";

}  // namespace

struct Channel::State {
    std::weak_ptr<detail::AppCore> core;
    std::string webview;
    std::uint64_t id = 0;
    std::uint64_t document = 0;

    std::mutex mutex;
    std::deque<std::string> pending;
    // Whether a drain is queued on the main thread; it takes every message sent until it runs.
    bool draining = false;
};

Channel::Channel(std::weak_ptr<detail::AppCore> core, std::string webview_label, std::uint64_t id,
                 std::uint64_t document)
    : state_(std::make_shared<State>()) {
    state_->core = std::move(core);
    state_->webview = std::move(webview_label);
    state_->id = id;
    state_->document = document;
}

std::uint64_t Channel::id() const noexcept {
    return state_->id;
}

const std::string& Channel::webview_label() const noexcept {
    return state_->webview;
}

Result<void> Channel::send(std::string json) const {
    const auto core = state_->core.lock();
    if (!core) {
        return fail("the application is gone");
    }
    // A closed window's entry is gone at once; its document with it.
    if (core->documents().current(state_->webview) != state_->document ||
        !core->find_window(state_->webview)) {
        return fail(std::string(kDocumentGone));
    }
    if (!nlohmann::json::accept(json)) {
        return fail("a channel message must be JSON text");
    }
    {
        const std::lock_guard lock(state_->mutex);
        state_->pending.push_back(std::move(json));
        if (state_->draining) {
            return {};
        }
        state_->draining = true;
    }
    // On the main thread this drains at once; a drain queued earlier from another thread has
    // already been counted above, so the order holds either way.
    if (!core->run_on_main_thread([state = state_] { drain(state); })) {
        const std::lock_guard lock(state_->mutex);
        state_->pending.clear();
        state_->draining = false;
        return fail("the event loop is not running");
    }
    return {};
}

void Channel::drain(const std::shared_ptr<State>& state) {
    std::deque<std::string> messages;
    {
        const std::lock_guard lock(state->mutex);
        messages.swap(state->pending);
        state->draining = false;
    }
    const auto core = state->core.lock();
    // A navigation since the send: the messages were meant for a document that is gone.
    if (!core || core->documents().current(state->webview) != state->document) {
        return;
    }
    const auto entry = core->find_window(state->webview);
    if (!entry || !entry->native) {
        return;
    }
    for (const auto& message : messages) {
        // A page that cannot run script now takes none of the rest either.
        if (!entry->native->eval(make_channel_delivery_script(state->id, message))) {
            return;
        }
    }
}

Result<Channel> Invoke::channel_arg(std::string_view key) const {
    const auto invalid = [&](const std::string& why) {
        return fail("invalid args `" + std::string(key) + "` for command `" + command +
                    "`: " + why);
    };
    const auto* object = std::get_if<nlohmann::json>(&body);
    if (object == nullptr || !object->is_object()) {
        return invalid("the arguments are not a JSON object");
    }
    const auto found = object->find(key);
    if (found == object->end()) {
        return invalid("command " + command + " missing required key " + std::string(key));
    }
    const nlohmann::json& value = *found;
    const auto id = value.is_object() && value.size() == 1 ? value.find(kChannelKey) : value.end();
    if (!value.is_object() || id == value.end() || !id->is_number_unsigned() ||
        id->get<std::uint64_t>() == 0) {
        return invalid("expected a function");
    }
    const auto& core = app.core();
    return Channel(core, webview_label, id->get<std::uint64_t>(),
                   core->documents().current(webview_label));
}

}  // namespace weft
