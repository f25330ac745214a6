/*
 * Builds three JavaScript texts: the bridge script run at document start, and two one-line scripts
 * that native code runs to deliver an event or a channel message. The bridge is fixed fragments
 * around three holes, the IPC key and then the two global function names, which make_bridge_script
 * fills in that order. The delivery scripts call those same globals behind a typeof guard, so a
 * page without the bridge ignores them. They carry every text as an escaped string literal.
 */
#include "weft/bridge/bridge_script.hpp"

namespace weft {

namespace {

// Everything the bridge uses is taken from the page's globals before any page script runs,
// so that a page replacing JSON, Reflect or Promise later cannot read what passes through.
// The key lives only in this closure.
constexpr std::string_view kBefore = R"js((function () {
  "use strict";
  var handlers = window.webkit && window.webkit.messageHandlers;
  var channel = handlers && handlers.weft;
  if (!channel || typeof channel.postMessage !== "function") {
    return;
  }
  var key = ")js";

// Continues the string literal that holds the key. invoke posts key, arguments JSON, a line feed
// and the command, then chains settle. settle drops the reply's first character and parses the
// rest, returning the value on "o" and throwing it otherwise. listen and once store the listener
// locally before asking native code to listen, and delete it again if that request fails. once's
// wrapper removes its entry before calling the handler, so a second delivery in the same batch
// finds nothing. Random starting ids stay below about 2^48, so they remain exact numbers.
constexpr std::string_view kAfter = R"js(";
  var postMessage = channel.postMessage;
  var apply = Reflect.apply;
  var stringify = JSON.stringify;
  var parse = JSON.parse;
  var toText = String;
  var slice = String.prototype.slice;
  var then = Promise.prototype.then;
  var resolve = Promise.resolve.bind(Promise);
  var reject = Promise.reject.bind(Promise);
  var freeze = Object.freeze;
  var keysOf = Object.keys;
  var isArray = Array.isArray;
  var defineProperty = Object.defineProperty;
  var createObject = Object.create;
  var TypeErrorType = TypeError;
  var report = typeof reportError === "function" ? reportError : function (error) {
    setTimeout(function () { throw error; }, 0);
  };

  function settle(text) {
    var value = parse(apply(slice, text, [1]));
    if (text[0] === "o") {
      return value;
    }
    throw value;
  }

  // Page-side callbacks that commands stream messages to, for the life of the document. Ids
  // start at a random point, like listener ids, so that a message meant for the previous
  // document cannot find a callback here by number.
  var channels = createObject(null);
  var nextChannel = 1;
  try {
    var channelWords = new Uint32Array(2);
    crypto.getRandomValues(channelWords);
    nextChannel = 1 + channelWords[0] * 65536 + (channelWords[1] & 0xffff);
  } catch (error) {}

  // A function at the top level of the arguments travels as a reference to its channel.
  function withChannels(args) {
    if (args === null || typeof args !== "object" || isArray(args)) {
      return args;
    }
    var names = keysOf(args);
    var copy = null;
    for (var i = 0; i < names.length; i++) {
      if (typeof args[names[i]] !== "function") {
        continue;
      }
      if (copy === null) {
        // No prototype, so that a key such as "__proto__" stays a plain key.
        copy = createObject(null);
        for (var j = 0; j < names.length; j++) {
          copy[names[j]] = args[names[j]];
        }
      }
      var id = nextChannel++;
      channels[id] = copy[names[i]];
      copy[names[i]] = { __weftChannel: id };
    }
    return copy === null ? args : copy;
  }

  function deliverToChannel(id, text) {
    var callback = channels[id];
    if (typeof callback !== "function") {
      return;
    }
    var message;
    try {
      message = parse(text);
    } catch (error) {
      return;
    }
    try {
      callback(message);
    } catch (error) {
      report(error);
    }
  }

  function invoke(cmd, args) {
    var body;
    try {
      body = args === undefined ? undefined : stringify(withChannels(args));
    } catch (error) {
      return reject(error);
    }
    if (body === undefined) {
      body = "{}";
    }
    return apply(then, apply(postMessage, channel, [key + body + "\n" + toText(cmd)]), [settle]);
  }

  var listeners = createObject(null);
  // Ids start at a random point in each document, so that a delivery meant for the page
  // before a navigation cannot land on the next page's listeners by number.
  var nextId = 1;
  try {
    var words = new Uint32Array(2);
    crypto.getRandomValues(words);
    nextId = 1 + words[0] * 65536 + (words[1] & 0xffff);
  } catch (error) {}

  function deliver(event, payloadText, ids) {
    var payload;
    try {
      payload = parse(payloadText);
    } catch (error) {
      return;
    }
    for (var i = 0; i < ids.length; i++) {
      var entry = listeners[ids[i]];
      // A listener hears only the event it registered for.
      if (entry === undefined || entry.event !== event) {
        continue;
      }
      try {
        entry.handler({ event: event, payload: payload });
      } catch (error) {
        report(error);
      }
    }
  }

  function remove(event, id) {
    if (listeners[id] === undefined) {
      return resolve(null);
    }
    delete listeners[id];
    return invoke("plugin:event|unlisten", { event: event, eventId: id });
  }

  function register(event, handler, id) {
    listeners[id] = { event: toText(event), handler: handler };
    return apply(then, invoke("plugin:event|listen", { event: event, handler: id }), [
      function () {
        return function unlisten() { return remove(event, id); };
      },
      function (error) {
        delete listeners[id];
        throw error;
      },
    ]);
  }

  function listen(event, handler) {
    if (typeof handler !== "function") {
      return reject(new TypeErrorType("the event handler must be a function"));
    }
    return register(event, handler, nextId++);
  }

  function once(event, handler) {
    if (typeof handler !== "function") {
      return reject(new TypeErrorType("the event handler must be a function"));
    }
    var id = nextId++;
    return register(event, function (received) {
      if (listeners[id] === undefined) {
        return;
      }
      remove(event, id);
      handler(received);
    }, id);
  }

  function emit(event, payload) {
    return invoke("plugin:event|emit", { event: event, payload: payload });
  }

  function emitTo(target, event, payload) {
    return invoke("plugin:event|emit_to", { target: target, event: event, payload: payload });
  }

  defineProperty(window, ")js";

// Closes the defineProperty that exposes deliver under kBridgeDeliverFunction and opens the one
// for kBridgeChannelFunction. By defineProperty's defaults, both are non-writable, non-enumerable
// and non-configurable.
constexpr std::string_view kChannelDefinition = R"js(", { value: deliver });
  defineProperty(window, ")js";

// Finishes the channel global and defines window.weft as a frozen object. It is non-writable and
// non-configurable by default, so a later page script cannot replace it.
constexpr std::string_view kEnd = R"js(", { value: deliverToChannel });
  defineProperty(window, "weft", {
    value: freeze({ invoke: invoke, listen: listen, once: once, emit: emit, emitTo: emitTo }),
    enumerable: true,
  });
})();
)js";

// A JavaScript string literal of `text`: quotes, backslashes and control characters escaped.
void append_string_literal(std::string& out, std::string_view text) {
    constexpr std::string_view kHex = "0123456789abcdef";
    out.push_back('"');
    for (const char c : text) {
        // Compared as unsigned so that bytes of UTF-8 sequences (0x80 and above) pass through
        // unescaped instead of counting as negative.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(c);
        } else if (byte < 0x20 || byte == 0x7f) {
            out += "\\u00";
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 0xf]);
        } else {
            out.push_back(c);
        }
    }
    out.push_back('"');
}

}  // namespace

std::string make_event_delivery_script(std::string_view event, std::string_view payload_json,
                                       const std::vector<std::uint64_t>& handler_ids) {
    std::string script;
    // Only an estimate; longer output simply reallocates.
    script.reserve(64 + event.size() + payload_json.size() + handler_ids.size() * 4);
    // For event "evt", payload "{}" and ids {7, 9} the result is: typeof
    // __weftDeliver==="function"&&__weftDeliver("evt","{}",[7,9]);
    script += "typeof ";
    script += kBridgeDeliverFunction;
    script += "===\"function\"&&";
    script += kBridgeDeliverFunction;
    script += '(';
    append_string_literal(script, event);
    script += ',';
    append_string_literal(script, payload_json);
    script += ",[";
    for (std::size_t i = 0; i < handler_ids.size(); ++i) {
        if (i != 0) {
            script += ',';
        }
        // Ids go out as decimal number literals, matching the ids the bridge assigned its
        // listeners.
        script += std::to_string(handler_ids[i]);
    }
    script += "]);";
    return script;
}

// Same guard as event delivery; the id is a bare number literal and only the message is escaped.
std::string make_channel_delivery_script(std::uint64_t channel_id, std::string_view message_json) {
    std::string script;
    script.reserve(64 + message_json.size());
    script += "typeof ";
    script += kBridgeChannelFunction;
    script += "===\"function\"&&";
    script += kBridgeChannelFunction;
    script += '(';
    script += std::to_string(channel_id);
    script += ',';
    append_string_literal(script, message_json);
    script += ");";
    return script;
}

// Appends the fragments in the order their holes appear: key, deliver name, channel name. The key
// goes in unescaped, so it must hold no quote, backslash or line break.
std::string make_bridge_script(std::string_view ipc_key) {
    std::string script;
    script.reserve(kBefore.size() + ipc_key.size() + kAfter.size() + kBridgeDeliverFunction.size() +
                   kChannelDefinition.size() + kBridgeChannelFunction.size() + kEnd.size());
    script.append(kBefore);
    script.append(ipc_key);
    script.append(kAfter);
    script.append(kBridgeDeliverFunction);
    script.append(kChannelDefinition);
    script.append(kBridgeChannelFunction);
    script.append(kEnd);
    return script;
}

}  // namespace weft
