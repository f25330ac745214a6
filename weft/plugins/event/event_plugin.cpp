/*
 * Connects the app's event bus to pages. initialize installs a page sink on the core's bus and
 * drops a webview's listeners whenever that webview navigates. handle serves listen and unlisten,
 * which update a listener table keyed by webview, event name and handler id, plus emit and
 * emit_to. deliver_to_pages runs a delivery script in each listening webview. emit_to narrows that
 * delivery by setting `targeted` and `target` in the shared state around a synchronous deliver on
 * the main thread.
 */
#include "weft/plugins/event/event_plugin.hpp"

#include <utility>

#include "weft/app/app_core.hpp"
#include "weft/app/event.hpp"
#include "weft/app/invoke.hpp"
#include "weft/bridge/bridge_script.hpp"

namespace weft::plugins {

namespace {

Error invalid(const Invoke& invoke, std::string_view key, const std::string& why) {
    return Error("invalid args `" + std::string(key) + "` for command `" + invoke.command +
                 "`: " + why);
}

// Returns a pointer into invoke.body, valid while the invoke lives; on failure it sets `error` and
// returns null.
const nlohmann::json* argument(const Invoke& invoke, std::string_view key, Error& error) {
    const auto* object = std::get_if<nlohmann::json>(&invoke.body);
    if (object == nullptr || !object->is_object()) {
        error = invalid(invoke, key, "the arguments are not a JSON object");
        return nullptr;
    }
    const auto found = object->find(key);
    if (found == object->end()) {
        error = invalid(invoke, key,
                        "command " + invoke.command + " missing required key " + std::string(key));
        return nullptr;
    }
    return &*found;
}

// 7 passes; 0, -3, 1.5 and "7" are rejected.
Result<PageHandlerId> id_arg(const Invoke& invoke, std::string_view key) {
    Error error;
    const nlohmann::json* value = argument(invoke, key, error);
    if (value == nullptr) {
        return std::unexpected(error);
    }
    // Parsed JSON holds positive integers as unsigned; values built in code may be signed.
    const bool positive = value->is_number_unsigned()
                              ? value->get<std::uint64_t>() != 0
                              : value->is_number_integer() && value->get<std::int64_t>() > 0;
    if (!positive) {
        return std::unexpected(invalid(invoke, key, "expected a positive integer"));
    }
    return value->get<std::uint64_t>();
}

// A missing payload is null, as in `emit(name)`.
std::string payload_arg(const Invoke& invoke) {
    // A body that is not an object gives null, the same as a missing "payload" key.
    const auto* object = std::get_if<nlohmann::json>(&invoke.body);
    if (object == nullptr || !object->is_object()) {
        return "null";
    }
    const auto found = object->find("payload");
    // dump() gives the payload's JSON text, for example {"a":1}.
    return found == object->end() ? std::string("null") : found->dump();
}

}  // namespace

Result<void> EventPlugin::initialize(const AppHandle& app, const nlohmann::json* settings) {
    (void)settings;
    // The core is kept in the shared state so that handle and the callbacks can reach the bus and
    // the windows.
    detail::AppCore* core = app.core().get();
    state_->core = core;
    // The core holds the plugin and the bus; both go with it, so plain references suffice.
    State* state = state_.get();
    // Every event handed to the bus's page sink goes through deliver_to_pages.
    core->events().set_page_sink([state](const Event& event) { deliver_to_pages(*state, event); });
    core->add_navigation_observer(
        [state](std::string_view webview) { state->listeners.drop(webview); });
    return {};
}

void EventPlugin::deliver_to_pages(State& state, const Event& event) {
    auto targets = state.listeners.listeners_of(event.name);
    if (targets.empty()) {
        return;
    }
    // The test is by address: only the Event object that emit_to put in state.targeted counts as
    // targeted. Another event with the same name, delivered at another time, still goes to every
    // listener.
    const bool targeted = state.targeted == &event;
    for (const auto& target : targets) {
        if (targeted && target.webview != state.target) {
            continue;
        }
        const auto entry = state.core->find_window(target.webview);
        // A missing window drops every listener of that webview, while the targeted skip above
        // drops none.
        if (!entry || !entry->native) {
            // The webview is gone with its window.
            state.listeners.drop(target.webview);
            continue;
        }
        (void)entry->native->eval(
            make_event_delivery_script(event.name, event.payload, target.ids));
    }
}

bool EventPlugin::handle(std::string_view command, Invoke& invoke) {
    if (command == "listen" || command == "unlisten") {
        auto event = invoke.string_arg("event");
        if (!event) {
            invoke.resolver.reject(event.error().message());
            return true;
        }
        // listen reads "handler" and unlisten reads "eventId"; both must be positive integers.
        auto id = id_arg(invoke, command == "listen" ? "handler" : "eventId");
        if (!id) {
            invoke.resolver.reject(id.error().message());
            return true;
        }
        if (command == "listen") {
            state_->listeners.add(invoke.webview_label, *event, *id);
            // The page gets back the same id, which it later passes as eventId to unlisten.
            invoke.resolver.resolve(*id);
        } else {
            state_->listeners.remove(invoke.webview_label, *event, *id);
            invoke.resolver.resolve(nullptr);
        }
        return true;
    }
    if (command == "emit") {
        auto event = invoke.string_arg("event");
        if (!event) {
            invoke.resolver.reject(event.error().message());
            return true;
        }
        // Marked as coming from the calling page, with no target, so every listening page receives
        // it.
        state_->core->events().emit(
            Event{std::move(*event), payload_arg(invoke),
                  EventSource{EventSource::Kind::Page, invoke.webview_label}});
        invoke.resolver.resolve(nullptr);
        return true;
    }
    if (command == "emit_to") {
        auto target = invoke.string_arg("target");
        if (!target) {
            invoke.resolver.reject(target.error().message());
            return true;
        }
        auto event = invoke.string_arg("event");
        if (!event) {
            invoke.resolver.reject(event.error().message());
            return true;
        }
        // The event is held by shared_ptr so it outlives handle until the queued task runs, and
        // its address marks the targeted delivery.
        auto emitted = std::make_shared<Event>(
            Event{std::move(*event), payload_arg(invoke),
                  EventSource{EventSource::Kind::Page, invoke.webview_label}});
        std::shared_ptr<State> state = state_;
        state_->core->run_on_main_thread([state, emitted, target = std::move(*target)] {
            // Native listeners hear every event; of the pages only the target does.
            const Event* outer = state->targeted;
            std::string outer_target = std::move(state->target);
            state->targeted = emitted.get();
            state->target = target;
            state->core->events().deliver(*emitted);
            state->targeted = outer;
            state->target = std::move(outer_target);
        });
        // The call resolves before the queued delivery has run.
        invoke.resolver.resolve(nullptr);
        return true;
    }
    // Any other command returns false and stays unhandled here.
    return false;
}

std::unique_ptr<Plugin> make_event_plugin() {
    return std::make_unique<EventPlugin>();
}

}  // namespace weft::plugins
