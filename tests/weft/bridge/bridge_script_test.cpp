// The bridge script run in a JavaScript engine of its own, with a stand-in for the webview's
// message handler: what the page sends, and what it makes of replies and delivered events.

#include "weft/bridge/bridge_script.hpp"

#include <gtest/gtest.h>
#include <jsc/jsc.h>

#include <memory>
#include <string>

namespace weft {
namespace {

// Every posted message starts with this key, followed by the argument JSON, a newline and the
// command, as wire() rebuilds it.
constexpr std::string_view kKey = "0123456789abcdefghij";

// The handler records every posted text and leaves its promise for the test to settle.
constexpr const char* kPrelude = R"js(
var window = globalThis;
var sent = [];
var pending = [];
window.webkit = { messageHandlers: { weft: { postMessage: function (text) {
  sent.push(text);
  return new Promise(function (resolve, reject) { pending.push({ resolve: resolve, reject: reject }); });
} } } };
var seen = [];
function record(label) { return function (value) { seen.push([label, value]); }; }
)js";

// Each test gets a fresh JavaScript context where the prelude's recording handler is installed
// before the bridge script runs.
class BridgeScript : public ::testing::Test {
  protected:
    void SetUp() override {
        context_.reset(jsc_context_new());
        run(kPrelude);
        // The order matters: the bridge script looks for the webkit handler as it loads, and
        // without it no global is defined, as the last test shows.
        run(make_bridge_script(kKey));
    }

    // Runs `code` (microtasks drain before this returns) and gives back the JSON of its value.
    std::string run(const std::string& code) {
        std::unique_ptr<JSCValue, decltype(&g_object_unref)> value(
            jsc_context_evaluate(context_.get(), code.c_str(), static_cast<gssize>(code.size())),
            &g_object_unref);
        // A throwing script fails the test and clears the exception, so later run calls in the
        // same test start clean; the empty string returned then matches no expectation.
        if (JSCException* exception = jsc_context_get_exception(context_.get())) {
            ADD_FAILURE() << "script threw: " << jsc_exception_get_message(exception);
            jsc_context_clear_exception(context_.get());
            return {};
        }
        std::unique_ptr<char, decltype(&g_free)> json(jsc_value_to_json(value.get(), 0), &g_free);
        // When no JSON text comes back, the word undefined is returned rather than an empty
        // string, which run keeps for a thrown script.
        return json ? std::string(json.get()) : std::string("undefined");
    }

    // The exact JSON text of the index-th message the page posted, for comparison against wire().
    std::string sent(int index) { return run("sent[" + std::to_string(index) + "]"); }

    // Builds the expected posted text: the key, the argument JSON, a newline, then the command,
    // all quoted as one JSON string, so it compares directly with sent().
    static std::string wire(std::string_view args, std::string_view command) {
        return nlohmann_like_quote(std::string(kKey) + std::string(args) + "\n" +
                                   std::string(command));
    }

    // The JSON text of a string, as jsc_value_to_json writes it.
    static std::string nlohmann_like_quote(const std::string& text) {
        // Escapes only the quote, backslash and newline, the only special characters in the texts
        // these tests build.
        std::string out = "\"";
        for (const char c : text) {
            if (c == '"' || c == '\\') {
                out.push_back('\\');
                out.push_back(c);
            } else if (c == '\n') {
                out += "\\n";
            } else {
                out.push_back(c);
            }
        }
        return out + "\"";
    }

  private:
    // g_object_unref is the deleter, so each test's context is released along with the fixture.
    std::unique_ptr<JSCContext, decltype(&g_object_unref)> context_{nullptr, &g_object_unref};
};

TEST_F(BridgeScript, DefinesOneFrozenGlobalThatCannotBeReplaced) {
    // The global exposes exactly these five members; they are sorted so definition order does not
    // matter.
    EXPECT_EQ(run("Object.keys(weft).sort()"), R"(["emit","emitTo","invoke","listen","once"])");
    EXPECT_EQ(run("Object.isFrozen(weft)"), "true");
    // Assigning to window.weft either throws or is ignored, and either way weft.invoke is still a
    // function afterwards.
    EXPECT_EQ(run("try { window.weft = 1; } catch (e) {} typeof weft.invoke"), "\"function\"");
    // Because it is not configurable, the page also cannot delete the property or redefine it.
    EXPECT_EQ(run("Object.getOwnPropertyDescriptor(window, 'weft').configurable"), "false");
}

TEST_F(BridgeScript, InvokeSendsKeyArgumentsAndCommandAndSettlesFromTheReply) {
    run("weft.invoke('get_desktop_info').then(record('ok'), record('err'));"
        "weft.invoke('open_external', { url: 'x\\ny' }).then(record('ok'), record('err'));"
        "weft.invoke('plugin:event|emit', null).then(record('ok'), record('err'));");
    // With no arguments the bridge sends an empty object, while an explicit null below is sent as
    // null.
    EXPECT_EQ(sent(0), wire("{}", "get_desktop_info"));
    // The newline inside the argument is escaped in the JSON, so the one raw newline in the posted
    // text still separates arguments from command.
    EXPECT_EQ(sent(1), wire(R"({"url":"x\ny"})", "open_external"));
    EXPECT_EQ(sent(2), wire("null", "plugin:event|emit"));

    // A reply's first character picks the outcome: o resolves with the JSON after it, e rejects
    // with that JSON value. A rejected post rejects with its error unchanged.
    run(R"(pending[0].resolve('o{"version":"1.0.5"}');)"
        R"(pending[1].resolve('e"Blocked"');)"
        R"(pending[2].reject(new Error('invalid message'));)");
    EXPECT_EQ(run("seen.map(function (s) { return [s[0], s[1] instanceof Error ? "
                  "s[1].message : s[1]]; })"),
              R"([["ok",{"version":"1.0.5"}],["err","Blocked"],["err","invalid message"]])");
}

TEST_F(BridgeScript, ArgumentsThatAreNotJsonRejectWithoutSending) {
    // A BigInt has no JSON form, so serialising throws and invoke rejects with a TypeError before
    // anything is posted.
    run("weft.invoke('x', { n: 1n }).then(record('ok'), function (e) { seen.push(e.name); });");
    EXPECT_EQ(run("seen"), R"(["TypeError"])");
    EXPECT_EQ(run("sent.length"), "0");
}

TEST_F(BridgeScript, ThePagesLaterChangesToItsGlobalsNeverSeeTheKey) {
    // The page swaps the serialiser, Reflect.apply, String.prototype.slice and postMessage after
    // the bridge has loaded. The posted text still matches and nothing is recorded, so the bridge
    // used none of the replaced functions.
    run("var leaked = [];"
        "JSON.stringify = function (v) { leaked.push(v); return '{}'; };"
        "Reflect.apply = function () { leaked.push('apply'); };"
        "String.prototype.slice = function () { leaked.push(String(this)); return ''; };"
        "window.webkit.messageHandlers.weft.postMessage = function (t) { leaked.push(t); };"
        "weft.invoke('c', { a: 1 }).then(record('ok'));");
    EXPECT_EQ(sent(0), wire(R"({"a":1})", "c"));
    run("pending[0].resolve('o7');");
    EXPECT_EQ(run("seen"), R"([["ok",7]])");
    EXPECT_EQ(run("leaked.length"), "0");
}

TEST_F(BridgeScript, ListenersReceiveDeliveredEventsUntilTheyUnlisten) {
    run("var unlisten; var got = [];"
        "weft.listen('desktop:maximize-changed', function (e) { got.push(e); })"
        "  .then(function (f) { unlisten = f; });");
    // listen is itself an invoke of plugin:event|listen that carries the page-side handler number;
    // numbering starts at 1.
    EXPECT_EQ(sent(0),
              wire(R"({"event":"desktop:maximize-changed","handler":1})", "plugin:event|listen"));
    // The reply o1 resolves listen with a function that unlistens.
    run("pending[0].resolve('o1');");
    EXPECT_EQ(run("typeof unlisten"), "\"function\"");

    // Exactly the script native code runs for an event.
    run(make_event_delivery_script("desktop:maximize-changed", "true", {1}));
    // A delivery lists handler ids; an id with no handler, such as 99, is skipped.
    run(make_event_delivery_script("desktop:maximize-changed", "false", {1, 99}));
    EXPECT_EQ(run("got"), R"([{"event":"desktop:maximize-changed","payload":true},)"
                          R"({"event":"desktop:maximize-changed","payload":false}])");

    run("unlisten();");
    // Unlisten posts the event name, with the handler id sent as eventId.
    EXPECT_EQ(sent(1),
              wire(R"({"event":"desktop:maximize-changed","eventId":1})", "plugin:event|unlisten"));
    // The handler is removed at once on the page, even though the unlisten post was never
    // answered.
    run(make_event_delivery_script("desktop:maximize-changed", "true", {1}));
    EXPECT_EQ(run("got.length"), "2");
    // A second call sends nothing more.
    run("unlisten();");
    // Still two: one for listen and one for the first unlisten.
    EXPECT_EQ(run("sent.length"), "2");
}

TEST_F(BridgeScript, AListenerHearsOnlyTheEventItRegisteredFor) {
    // A delivery aimed at an id of the previous document must not reach whatever the next
    // document registered under the same number for another event.
    run("var got = [];"
        "weft.listen('mine', function (e) { got.push(e.payload); });");
    // The handler under id 1 is bound to its event name, so a delivery of theirs to the same id is
    // ignored.
    run("pending[0].resolve('o1');");
    run(make_event_delivery_script("theirs", "\"secret\"", {1}));
    run(make_event_delivery_script("mine", "1", {1}));
    EXPECT_EQ(run("got"), "[1]");
}

TEST_F(BridgeScript, OnceHearsOneEventAndUnlistensItself) {
    run("var got = [];"
        "weft.once('tick', function (e) { got.push(e.payload); });");
    run("pending[0].resolve('o1');");
    run(make_event_delivery_script("tick", "1", {1}));
    // The first delivery unlistens itself, so the second delivery to id 1 finds nothing and a
    // single unlisten is posted.
    run(make_event_delivery_script("tick", "2", {1}));
    EXPECT_EQ(run("got"), "[1]");
    EXPECT_EQ(sent(1), wire(R"({"event":"tick","eventId":1})", "plugin:event|unlisten"));
    EXPECT_EQ(run("sent.length"), "2");
}

TEST_F(BridgeScript, ARefusedListenLeavesNoHandlerBehind) {
    run("var got = [];"
        "weft.listen('tick', function (e) { got.push(e); }).then(record('ok'), record('err'));");
    // An e reply rejects listen with the message text and removes the handler under id 1, so a
    // later delivery finds nothing.
    run(R"(pending[0].resolve('e"Command plugin:event|listen not allowed by ACL"');)");
    EXPECT_EQ(run("seen"), R"([["err","Command plugin:event|listen not allowed by ACL"]])");
    run(make_event_delivery_script("tick", "1", {1}));
    EXPECT_EQ(run("got.length"), "0");
    // A handler that is not a function is refused with a TypeError.
    run("weft.listen('tick', 5).then(record('ok'), function (e) { seen.push(e.name); });");
    EXPECT_EQ(run("seen[1]"), "\"TypeError\"");
}

TEST_F(BridgeScript, OneThrowingHandlerDoesNotStopTheOthers) {
    // setTimeout is replaced so it runs its callback at once and records what it throws. The
    // bridge reports the first handler's error through it and keeps delivering to the second.
    run("var got = []; var reported = []; globalThis.setTimeout = function (f) {"
        "  try { f(); } catch (e) { reported.push(e.message); } };"
        "weft.listen('e', function () { throw new Error('first'); });"
        "weft.listen('e', function (e) { got.push(e.payload); });");
    run("pending[0].resolve('o1'); pending[1].resolve('o2');");
    run(make_event_delivery_script("e", "\"p\"", {1, 2}));
    EXPECT_EQ(run("got"), R"(["p"])");
    EXPECT_EQ(run("reported"), R"(["first"])");
}

TEST_F(BridgeScript, EventTextNeverBecomesScript) {
    run("var got = [];"
        "weft.listen('a\"b\\u2028', function (e) { got.push(e); });");
    run("pending[0].resolve('o1');");
    // The name and payload both hold a quote, a U+2028 line separator and a script close tag, and
    // they arrive as data equal to what was sent.
    run(make_event_delivery_script("a\"b\u2028", R"({"s":"</script>\u2028'\"); x("})", {1}));
    EXPECT_EQ(run("got.length === 1 && got[0].event === 'a\"b\\u2028' && "
                  "got[0].payload.s === '</script>\\u2028\\'\"); x('"),
              "true");
    // A payload that is not JSON is dropped, not run.
    run(make_event_delivery_script("a\"b\u2028", "1); got.push('ran'", {1}));
    // The payload text would run if pasted into the delivery script; instead it is dropped, so got
    // keeps its one entry.
    EXPECT_EQ(run("got.length"), "1");
}

TEST_F(BridgeScript, EmitAndEmitToSendTheirArguments) {
    run("weft.emit('hello', { n: 1 }); weft.emit('bare');"
        "weft.emitTo('main', 'hello', [1, 2]);");
    EXPECT_EQ(sent(0), wire(R"({"event":"hello","payload":{"n":1}})", "plugin:event|emit"));
    // emit without a payload leaves the payload key out instead of sending null.
    EXPECT_EQ(sent(1), wire(R"({"event":"bare"})", "plugin:event|emit"));
    EXPECT_EQ(sent(2),
              wire(R"({"target":"main","event":"hello","payload":[1,2]})", "plugin:event|emit_to"));
}

TEST_F(BridgeScript, ATopLevelFunctionArgumentTravelsAsAChannelAndReceivesMessagesInOrder) {
    run("var got = []; var args = { n: 1, onEvent: function (m) { got.push(m); }, "
        "  nested: { f: function () {} } };"
        "weft.invoke('plugin:updater|download', args);");
    // Only a top-level function becomes a channel; a nested one is dropped as JSON drops it.
    EXPECT_EQ(sent(0), wire(R"({"n":1,"onEvent":{"__weftChannel":1},"nested":{}})",
                            "plugin:updater|download"));
    // The page's own object is left as it was.
    EXPECT_EQ(run("typeof args.onEvent"), "\"function\"");

    // Channel deliveries reach the callback in the order they run, each message parsed from its
    // JSON text.
    run(make_channel_delivery_script(1, R"({"event":"Started","data":{"contentLength":10}})"));
    run(make_channel_delivery_script(1, R"({"event":"Progress","data":{"chunkLength":4}})"));
    run(make_channel_delivery_script(1, R"({"event":"Finished"})"));
    EXPECT_EQ(run("got"), R"([{"event":"Started","data":{"contentLength":10}},)"
                          R"({"event":"Progress","data":{"chunkLength":4}},{"event":"Finished"}])");

    // Each function gets a channel of its own; a later call's ids follow on.
    run("var a = []; var b = [];"
        "weft.invoke('c', { a: function (m) { a.push(m); }, b: function (m) { b.push(m); } });");
    // Ids keep counting across invoke calls. The first call took 1, so a and b get 2 and 3 in
    // property order.
    EXPECT_EQ(sent(1), wire(R"({"a":{"__weftChannel":2},"b":{"__weftChannel":3}})", "c"));
    // Delivery is routed by id, so the reversed order still lands each message on its own
    // callback.
    run(make_channel_delivery_script(3, "\"to b\""));
    run(make_channel_delivery_script(2, "\"to a\""));
    EXPECT_EQ(run("[a, b]"), R"([["to a"],["to b"]])");
}

TEST_F(BridgeScript, ChannelMessagesNeverBecomeScriptOrReachAnUnknownCallback) {
    run("var got = []; var reported = [];"
        "globalThis.setTimeout = function (f) { try { f(); } catch (e) { reported.push(e.message); "
        "} };"
        "weft.invoke('c', { onEvent: function (m) { got.push(m); if (m === 2) throw new "
        "Error('cb'); } });");
    // An id with no channel is ignored.
    run(make_channel_delivery_script(99, "1"));
    // A message that is not JSON is dropped, not run.
    run(make_channel_delivery_script(1, "1); got.push('ran'"));
    run(make_channel_delivery_script(1, R"j("</script>\u2028'\")")j"));
    // The callback throws on 2, and the error is reported through setTimeout; message 3 still
    // arrives after it.
    run(make_channel_delivery_script(1, "2"));
    run(make_channel_delivery_script(1, "3"));
    // Three of the five deliveries arrive: the escaped string, then 2, then 3.
    EXPECT_EQ(run("got.length === 3 && got[0] === '</script>\\u2028\\'\")' && got[1] === 2 && "
                  "got[2] === 3"),
              "true");
    EXPECT_EQ(run("reported"), R"(["cb"])");
    // The page cannot swap the delivery function for one of its own.
    EXPECT_EQ(run("try { window.__weftChannelMessage = function () {}; } catch (e) {}"
                  "Object.getOwnPropertyDescriptor(window, '__weftChannelMessage').writable"),
              "false");
}

TEST_F(BridgeScript, ArgumentsWithoutFunctionsAreSentAsBefore) {
    run("var withJson = { toJSON: function () { return 'custom'; } };"
        "weft.invoke('a', [function () {}]); weft.invoke('b', 'text');"
        "weft.invoke('c', { __proto__: { inherited: function () {} }, own: 1 });");
    // A function inside an array is not a top-level property, so JSON turns it into null; a plain
    // string is sent as is.
    EXPECT_EQ(sent(0), wire("[null]", "a"));
    EXPECT_EQ(sent(1), wire(R"("text")", "b"));
    // The inherited function is not an own property, so it neither becomes a channel nor appears;
    // only own is sent.
    EXPECT_EQ(sent(2), wire(R"({"own":1})", "c"));
}

TEST(BridgeScriptWithoutHandler, DefinesNothingWhereTheHandlerIsMissing) {
    std::unique_ptr<JSCContext, decltype(&g_object_unref)> context(jsc_context_new(),
                                                                   &g_object_unref);
    const std::string script =
        "var window = globalThis;" + make_bridge_script(kKey) + ";typeof window.weft";
    std::unique_ptr<JSCValue, decltype(&g_object_unref)> value(
        jsc_context_evaluate(context.get(), script.c_str(), -1), &g_object_unref);
    std::unique_ptr<char, decltype(&g_free)> text(jsc_value_to_string(value.get()), &g_free);
    EXPECT_STREQ(text.get(), "undefined");
}

}  // namespace
}  // namespace weft
