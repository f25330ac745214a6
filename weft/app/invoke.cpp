/*
 * Implements the reply side and the argument readers of a page command. Every copy of an
 * InvokeResolver points to one shared Channel whose atomic done flag lets exactly one send
 * through. The Channel's destructor runs when the last copy goes and sends a fallback error if
 * nothing was sent. string_arg and webview_window only read from the Invoke.
 */
#include "weft/app/invoke.hpp"

#include <utility>

namespace weft {

namespace {

// Text from a page may carry invalid UTF-8 (a command name, an argument echoed in an error);
// a reply must never throw on it.
std::string dump_json(const nlohmann::json& value) {
    // An indent of -1 gives compact text, and replace turns invalid UTF-8 into U+FFFD instead of
    // throwing.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

struct InvokeResolver::Channel {
    explicit Channel(Sink s) : sink(std::move(s)) {}
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;
    ~Channel() {
        // The fallback text is itself a JSON string, sent as a failure.
        if (!done.exchange(true) && sink) {
            sink(false, "\"command ended without a reply\"");
        }
    }

    bool send(bool ok, std::string json) {
        // exchange marks the channel done before the sink runs, so when two threads answer at once
        // one gets true and the other false.
        if (done.exchange(true)) {
            return false;
        }
        if (sink) {
            sink(ok, std::move(json));
        }
        return true;
    }

    Sink sink;
    std::atomic<bool> done{false};
};

InvokeResolver::InvokeResolver(Sink sink) : channel_(std::make_shared<Channel>(std::move(sink))) {}

bool InvokeResolver::resolve(const nlohmann::json& value) const {
    return channel_->send(true, dump_json(value));
}

bool InvokeResolver::resolve_json(std::string json) const {
    return channel_->send(true, std::move(json));
}

bool InvokeResolver::reject(const nlohmann::json& value) const {
    return channel_->send(false, dump_json(value));
}

bool InvokeResolver::answered() const {
    return channel_->done.load();
}

Result<WebviewWindow> Invoke::webview_window() const {
    // Looked up by window_label, the window that holds the calling webview, not by webview_label.
    if (auto window = app.get_webview_window(window_label)) {
        return std::move(*window);
    }
    return fail("current webview is not a webview window");
}

Result<std::string> Invoke::string_arg(std::string_view key) const {
    const auto invalid = [&](const std::string& why) {
        return fail("invalid args `" + std::string(key) + "` for command `" + command +
                    "`: " + why);
    };
    const auto* object = std::get_if<nlohmann::json>(&body);
    if (object == nullptr) {
        return invalid("the command was sent a raw body, not JSON arguments");
    }
    if (!object->is_object()) {
        return invalid("the arguments are not a JSON object");
    }
    const auto found = object->find(key);
    if (found == object->end()) {
        return invalid("command " + command + " missing required key " + std::string(key));
    }
    if (!found->is_string()) {
        return invalid(std::string("expected a string, found ") + found->type_name());
    }
    return found->get<std::string>();
}

}  // namespace weft
