#pragma once

// One page command as the platform hands it to a plugin or to the program's router.

#include <atomic>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "weft/app/app_handle.hpp"
#include "weft/app/channel.hpp"
#include "weft/core/error.hpp"

namespace weft {

// The reply side of one page command. Copies share one channel; the first resolve or reject
// is sent and every later one is dropped, so a page's promise settles exactly once. If the
// last copy goes away unanswered, the channel answers with an error rather than leave the
// page waiting forever. Thread-safe.
class InvokeResolver {
  public:
    using Sink = std::function<void(bool ok, std::string json)>;

    explicit InvokeResolver(Sink sink);

    // Send a success with a JSON value; false when the channel had already answered.
    bool resolve(const nlohmann::json& value) const;
    // Send a success whose value is already JSON text (where key order matters).
    bool resolve_json(std::string json) const;
    // Send a failure with a JSON value (this program's own failures are JSON strings).
    bool reject(const nlohmann::json& value) const;

    [[nodiscard]] bool answered() const;

  private:
    struct Channel;
    std::shared_ptr<Channel> channel_;
};

// The arguments of a page command: a JSON object keyed by parameter name, or a raw body.
using InvokeBody = std::variant<nlohmann::json, std::vector<std::uint8_t>>;

struct Invoke {
    std::string command;
    // The calling webview, the window that holds it, and its document's URL at call time.
    std::string window_label;
    std::string webview_label;
    std::string page_url;
    InvokeBody body;
    InvokeResolver resolver;
    AppHandle app;

    // The window that holds the calling webview, as a webview window; fails with the
    // platform's error when it is not one.
    [[nodiscard]] Result<WebviewWindow> webview_window() const;

    // Reads one argument as a JSON string. Fails with the platform's invalid-arguments error
    // that names the key and the command (missing key, wrong type, or a raw body).
    [[nodiscard]] Result<std::string> string_arg(std::string_view key) const;

    // Reads one argument as a channel to a page-side callback (a function the page passed at
    // the top level of its arguments). Call it while handling the command, before handing
    // work to another thread, so that the channel belongs to the document that called.
    [[nodiscard]] Result<Channel> channel_arg(std::string_view key) const;
};

}  // namespace weft
