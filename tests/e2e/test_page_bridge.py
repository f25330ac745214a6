"""The page bridge end to end: the service page in the real window calls the program's commands
and the platform's, hears events, and cannot be reached by forged or framed messages."""

import json
import os
import time
import unittest

import harness

DESKTOP_INFO = '{"version":"1.0.5","channel":"stable","arch":"x86_64","platform":"linux"}'
BLOCKED = "Blocked: only https / http / mailto URLs are allowed"

# A message in the bridge's wire form (key, arguments JSON, line feed, command) whose key is
# not this launch's.
FORGED = """
const post = (text) => {
  const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.weft;
  if (!channel) return Promise.resolve("no channel");
  return Promise.race([
    channel.postMessage(text).then((r) => "reply:" + r, (e) => "rejected:" + e),
    e2e.sleep(1500).then(() => "no reply"),
  ]);
};
"""


class PageBridge(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.s = harness.Session(name="bridge")
        cls.s.__enter__()
        try:
            cls.wid = cls.s.start_app_mapped()
            cls.hello = cls.s.wait_page("service")
        except BaseException:
            cls.s.close()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.s.close()

    # ---- helpers ----------------------------------------------------------------------------

    def js(self, code, page="service"):
        return self.s.run_js(code, page)

    def ok(self, code, page="service"):
        result = self.js(code, page)
        self.assertTrue(result.ok, f"page script failed: {result.error}")
        return result.value

    def maximized_in_x(self):
        return "_NET_WM_STATE_MAXIMIZED_VERT" in self.s.net_wm_state(self.wid)

    def opened(self):
        try:
            with open(self.s.open_log) as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def assert_window_unchanged(self, settle=1.5):
        time.sleep(settle)
        self.assertEqual(self.s.map_state(self.wid), "IsViewable")
        self.assertFalse(self.maximized_in_x())
        self.assertTrue(self.s.app_running())

    # ---- the bridge itself ------------------------------------------------------------------

    def test_01_page_gets_one_frozen_bridge_object(self):
        self.assertEqual(self.hello["hasWeft"], "object")
        self.assertTrue(self.hello["weftFrozen"])
        shape = self.ok("""
            const names = Object.keys(weft).sort();
            const types = names.map((n) => typeof weft[n]);
            let replaced = false;
            try { window.weft = {}; } catch (_) {}
            try { weft.invoke = null; } catch (_) {}
            replaced = typeof weft.invoke !== "function";
            return { names, types, replaced };
        """)
        self.assertEqual(shape["names"], ["emit", "emitTo", "invoke", "listen", "once"])
        self.assertEqual(set(shape["types"]), {"function"})
        self.assertFalse(shape["replaced"])

    def test_02_screenshot_of_the_window(self):
        path = self.s.screenshot()
        colors = int(self.s.x(["identify", "-format", "%k", path]))
        self.assertGreaterEqual(colors, 32, "the window shows no page")
        print(f"\nscreenshot: {path}")

    # ---- the program's six commands ---------------------------------------------------------

    def test_10_get_desktop_info(self):
        self.assertEqual(self.hello.get("firstReply"), json.loads(DESKTOP_INFO))
        texts = self.ok("""
            const out = [];
            for (const args of [undefined, {}, { extra: 1, url: "x" }])
              out.push(JSON.stringify(await weft.invoke("get_desktop_info", args)));
            return out;
        """)
        self.assertEqual(texts, [DESKTOP_INFO] * 3)

    def test_11_open_external_hands_allowed_urls_to_the_opener(self):
        urls = ["https://example.com/a b?q=1", "http://", "mailto:someone@example.com",
                "https://"]
        before = len(self.opened())
        replies = self.ok("""
            const out = [];
            for (const url of %s) out.push(await weft.invoke("open_external", { url }));
            return out;
        """ % json.dumps(urls))
        self.assertEqual(replies, [None] * len(urls))
        expected = []
        for url in urls:
            expected += ["argc=1", "arg=" + url]
        self.s.wait_for(lambda: len(self.opened()) >= before + len(expected), 10, "xdg-open calls")
        self.assertEqual(sorted(self.opened()[before:]), sorted(expected))

    def test_12_open_external_blocks_other_urls(self):
        urls = ["HTTPS://example.com", " https://example.com", "http:/example.com", "tel:123",
                "file:///etc/passwd", "", "javascript:alert(1)"]
        before = len(self.opened())
        errors = self.ok("""
            const out = [];
            for (const url of %s) {
              try { out.push(["resolved", await weft.invoke("open_external", { url })]); }
              catch (e) { out.push(["rejected", e]); }
            }
            return out;
        """ % json.dumps(urls))
        self.assertEqual(errors, [["rejected", BLOCKED]] * len(urls))
        time.sleep(0.5)
        self.assertEqual(len(self.opened()), before)

    def test_13_open_external_needs_a_string_url(self):
        before = len(self.opened())
        for args in ({}, {"url": 5}, {"href": "https://example.com"}):
            with self.subTest(args=args):
                result = self.s.invoke("open_external", args)
                self.assertFalse(result.ok)
                self.assertIsInstance(result.error, str)
                self.assertIn("url", result.error)
                self.assertIn("open_external", result.error)
        time.sleep(0.5)
        self.assertEqual(len(self.opened()), before)

    def test_14_two_open_external_calls_each_get_their_reply(self):
        replies = self.ok("""
            return await Promise.all([
              weft.invoke("open_external", { url: "https://example.com/one" }),
              weft.invoke("open_external", { url: "ftp://example.com/two" }).catch((e) => e),
            ]);
        """)
        self.assertEqual(replies, [None, BLOCKED])

    def test_20_toggle_maximize_reports_the_new_state(self):
        self.ok("""
            e2e.state.maximize = [];
            e2e.state.unlisten = await weft.listen("desktop:maximize-changed",
                                                   (e) => e2e.state.maximize.push(e));
        """)
        self.assertIsNone(self.ok('return await weft.invoke("window_toggle_maximize");'))
        self.s.wait_for(self.maximized_in_x, 10, "a maximized window")
        events = self.ok("""
            await e2e.until(() => e2e.state.maximize.some((e) => e.payload === true));
            return e2e.state.maximize;
        """)
        self.assertIn({"event": "desktop:maximize-changed", "payload": True}, events)
        self.assertIs(self.ok('return await weft.invoke("window_is_maximized");'), True)

        self.assertIsNone(self.ok('return await weft.invoke("window_toggle_maximize");'))
        self.s.wait_for(lambda: not self.maximized_in_x(), 10, "a restored window")
        events = self.ok("""
            await e2e.until(() => e2e.state.maximize.length > 0 &&
                                  e2e.state.maximize[e2e.state.maximize.length - 1].payload === false);
            await e2e.state.unlisten();
            return e2e.state.maximize.map((e) => e.payload);
        """)
        first_true = events.index(True)
        self.assertIn(False, events[first_true:], events)
        self.assertIs(events[-1], False, events)
        self.assertIs(self.ok('return await weft.invoke("window_is_maximized");'), False)

    def test_21_minimize_iconifies_the_window(self):
        self.assertIsNone(self.ok('return await weft.invoke("window_minimize");'))
        self.s.wait_for(lambda: "Iconic" in self.s.x(["xprop", "-id", self.wid, "WM_STATE"],
                                                     check=False), 10, "an iconified window")
        self.assertTrue(self.s.app_running())
        # Back through the window manager, so that later tests start from a normal window.
        self.s.x(["xdotool", "windowactivate", self.wid], check=False)
        self.s.wait_for(lambda: self.s.map_state(self.wid) == "IsViewable", 10, "a restored window")

    def test_22_unknown_names_are_not_found(self):
        for name in ("no_such_command", "Get_desktop_info", "window_close ", "window_Close"):
            with self.subTest(name=name):
                result = self.s.invoke(name)
                self.assertFalse(result.ok)
                self.assertEqual(result.error, f"Command {name} not found")
        self.assert_window_unchanged(settle=0.5)

    # ---- platform commands and the access table ---------------------------------------------

    def test_30_granted_platform_command_runs(self):
        got = self.ok("""
            const heard = [];
            const unlisten = await weft.listen("e2e:ping", (e) => heard.push(e));
            await weft.emit("e2e:ping", { n: 1 });
            await e2e.until(() => heard.length > 0);
            await unlisten();
            await weft.emit("e2e:ping", { n: 2 });
            await e2e.sleep(300);
            return heard;
        """)
        self.assertEqual(got, [{"event": "e2e:ping", "payload": {"n": 1}}])

    def test_31_platform_commands_outside_the_table_are_refused(self):
        for name in ("plugin:window|start_dragging", "plugin:window|set_title",
                     "plugin:os|hostname", "plugin:shell|execute", "plugin:opener|open_path",
                     "plugin:event|Listen", "plugin:nothing|here"):
            with self.subTest(name=name):
                result = self.s.invoke(name, {"title": "x", "path": "/"})
                self.assertFalse(result.ok)
                self.assertEqual(result.error, f"Command {name} not allowed by ACL")
        # A refusal changes nothing for later calls.
        self.assertEqual(self.ok('return JSON.stringify(await weft.invoke("get_desktop_info"));'),
                         DESKTOP_INFO)

    # ---- messages the bridge must drop ------------------------------------------------------

    def test_40_messages_with_a_wrong_key_have_no_effect(self):
        outcomes = self.ok(FORGED + """
            const out = [];
            out.push(await post("AAAAAAAAAAAAAAAAAAAA{}\\nwindow_toggle_maximize"));
            out.push(await post("{}\\nwindow_close"));
            out.push(await post("window_close"));
            out.push(await post(""));
            return out;
        """)
        for outcome in outcomes:
            self.assertFalse(outcome.startswith("reply:"), outcomes)
        self.assert_window_unchanged()
        self.assertEqual(self.ok('return JSON.stringify(await weft.invoke("get_desktop_info"));'),
                         DESKTOP_INFO)

    def test_41_a_frame_of_another_origin_cannot_command_the_window(self):
        hello = self.s.wait_page("frame")
        self.assertEqual(hello["origin"], self.s.other_origin)
        self.assertEqual(hello["hasWeft"], "undefined")
        outcomes = self.ok(FORGED + """
            const out = [];
            out.push(await post("AAAAAAAAAAAAAAAAAAAA{}\\nwindow_toggle_maximize"));
            out.push(await post("{}\\nwindow_close"));
            return out;
        """, page="frame")
        for outcome in outcomes:
            self.assertFalse(outcome.startswith("reply:"), outcomes)
        self.assert_window_unchanged()

    def test_42_the_top_page_keeps_working_after_dropped_messages(self):
        self.assertEqual(self.ok('return JSON.stringify(await weft.invoke("get_desktop_info"));'),
                         DESKTOP_INFO)
        self.assertTrue(self.s.app_running())


if __name__ == "__main__":
    unittest.main(verbosity=2)
