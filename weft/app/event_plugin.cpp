/*
 * Decodes the page's `listen`, `unlisten`, `emit` and `emit_to` commands and turns each into one
 * call on the AppHandle. On the first missing or ill-typed argument it rejects the page's promise
 * with an invalid-arguments message. Otherwise it resolves the promise. Any other command gets
 * false back and no reply.
 */
#include "weft/app/event_plugin.hpp"

#include <utility>

#include "weft/app/app_handle.hpp"
#include "weft/app/event.hpp"
#include "weft/app/invoke.hpp"
#include "weft/app/page_listeners.hpp"

namespace weft {

namespace {

// Same message shape as Invoke::string_arg, so a page sees one format for every bad argument.
Error invalid(const Invoke& invoke, std::string_view key, const std::string& why) {
    return Error("invalid args `" + std::string(key) + "` for command `" + invoke.command +
                 "`: " + why);
}

// Returns null and fills `error` when the body is raw bytes or not an object, or when the key is
// absent. Otherwise it returns a pointer into invoke.body, valid while the Invoke lives.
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
    // For example, 7 passes, while 0, -3, 2.5, "7" and true all fail here.
    if (!positive) {
        return std::unexpected(invalid(invoke, key, "expected a positive integer"));
    }
    // Any signed value that reaches this line is above zero, so reading it as unsigned keeps its
    // number.
    return value->get<std::uint64_t>();
}

// A missing payload is null, as in `emit(name)`.
std::string payload_arg(const Invoke& invoke) {
    const auto* object = std::get_if<nlohmann::json>(&invoke.body);
    if (object == nullptr || !object->is_object()) {
        // A raw body or non-object arguments also give null rather than an error.
        return "null";
    }
    const auto found = object->find("payload");
    return found == object->end() ? std::string("null") : found->dump();
}

// A page's event says which webview sent it, so that native listeners can tell it from the
// platform's own.
Event page_event(const Invoke& invoke, std::string name) {
    return Event{std::move(name), payload_arg(invoke),
                 EventSource{EventSource::Kind::Page, invoke.webview_label}};
}

}  // namespace

bool EventPlugin::handle(std::string_view command, Invoke& invoke) {
    // Both commands read the event name first; listen takes the id from "handler" and unlisten
    // from "eventId". Either way the registration is kept under the calling webview's label.
    if (command == "listen" || command == "unlisten") {
        auto event = invoke.string_arg("event");
        if (!event) {
            invoke.resolver.reject(event.error().message());
            return true;
        }
        auto id = id_arg(invoke, command == "listen" ? "handler" : "eventId");
        if (!id) {
            invoke.resolver.reject(id.error().message());
            return true;
        }
        if (command == "listen") {
            invoke.app.add_page_listener(invoke.webview_label, *event, *id);
            // The page's own id is the listen result.
            invoke.resolver.resolve(*id);
        } else {
            invoke.app.remove_page_listener(invoke.webview_label, *event, *id);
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
        (void)invoke.app.emit_event(page_event(invoke, std::move(*event)),
                                    EventTarget::all_pages());
        // The result of emit_event is discarded, so the page's promise resolves even when the
        // event was not sent on.
        invoke.resolver.resolve(nullptr);
        return true;
    }
    if (command == "emit_to") {
        // The target is read before the event, so a call missing both is rejected for the target.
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
        (void)invoke.app.emit_event(page_event(invoke, std::move(*event)),
                                    EventTarget::webview(std::move(*target)));
        invoke.resolver.resolve(nullptr);
        return true;
    }
    // Any other command is neither resolved nor rejected here.
    return false;
}

std::unique_ptr<Plugin> make_event_plugin() {
    return std::make_unique<EventPlugin>();
}

}  // namespace weft
