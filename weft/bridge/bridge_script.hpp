#pragma once

// The page side of the bridge: the script that every webview runs at document start in its
// top frame. It keeps the per-launch key in a closure and defines the frozen `window.weft`.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace weft {

// The name of the webview's script-message handler that the bridge posts to.
inline constexpr std::string_view kBridgeHandlerName = "weft";

// The global function, defined by the bridge, that native code calls to deliver an event to
// the page's listeners.
inline constexpr std::string_view kBridgeDeliverFunction = "__weftDeliver";

// The global function, defined by the bridge, that native code calls to hand one message to
// a page-side callback that the page passed to a command.
inline constexpr std::string_view kBridgeChannelFunction = "__weftChannelMessage";

// The bridge script with `ipc_key` written into it. The key must be a Z85 text (it is placed
// inside a JavaScript string literal as is; Z85 has neither quotes nor backslashes).
std::string make_bridge_script(std::string_view ipc_key);

// The script that hands one event to the listed handlers of a page's bridge. The name and
// the payload's JSON text travel as string literals, so that no text of an event can become
// script; a payload that is not JSON is dropped by the page.
std::string make_event_delivery_script(std::string_view event, std::string_view payload_json,
                                       const std::vector<std::uint64_t>& handler_ids);

// The script that hands one message (JSON text, travelling as a string literal) to the
// page-side callback behind `channel_id`; an id the document does not know is ignored.
std::string make_channel_delivery_script(std::uint64_t channel_id, std::string_view message_json);

}  // namespace weft
