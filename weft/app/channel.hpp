#pragma once

// A page-side callback that a page passed to a command (`invoke(cmd, {onEvent: fn})`): the
// bridge sends it as a channel reference, and native code streams messages back to it, as a
// download does with its progress. A channel belongs to the webview and the document that
// made the call; it never reaches another page or the next document in the same webview.

#include <cstdint>
#include <memory>
#include <string>

#include "weft/core/error.hpp"

namespace weft {

namespace detail {
class AppCore;
}

class Channel {
  public:
    Channel(std::weak_ptr<detail::AppCore> core, std::string webview_label, std::uint64_t id,
            std::uint64_t document);

    // Sends one message (JSON text) to the page-side callback. Callable from any thread; the
    // message is carried to the main thread, and messages of one channel arrive in the order
    // they were sent. Fails once the page's document is gone (or the text is not JSON).
    [[nodiscard]] Result<void> send(std::string json) const;

    [[nodiscard]] std::uint64_t id() const noexcept;
    [[nodiscard]] const std::string& webview_label() const noexcept;

  private:
    struct State;
    static void drain(const std::shared_ptr<State>& state);

    std::shared_ptr<State> state_;
};

}  // namespace weft
