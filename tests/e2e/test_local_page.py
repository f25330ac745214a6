"""A page that the application serves itself, on its local asset origin, in the main window: its
platform calls are granted through the table's local grants, and the program's own commands
answer it as they answer the service page."""

import unittest

import harness

LOCAL_PAGE = "weft://localhost/index.html"


class LocalPage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.s = harness.Session(name="local")
        cls.s.__enter__()
        try:
            cls.s.start_app()
            # The page goes there itself, as a web client's own link would.
            cls.s.post_js(f"setTimeout(() => {{ location.href = {LOCAL_PAGE!r}; }}, 50);")
            cls.hello = cls.s.wait_page("local", timeout=30)
        except BaseException:
            cls.s.close()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.s.close()

    def ok(self, code):
        result = self.s.run_js(code, page="local")
        self.assertTrue(result.ok, f"page script failed: {result.error}")
        return result.value

    def test_local_page_has_the_bridge(self):
        self.assertTrue(self.hello["href"].startswith("weft://localhost/"), self.hello)
        self.assertEqual(self.hello["hasWeft"], "object")
        self.assertEqual(self.hello.get("firstReply", {}).get("platform"), "linux", self.hello)

    def test_granted_platform_command_runs_through_the_local_grant(self):
        got = self.ok("""
            const heard = [];
            const unlisten = await weft.listen("e2e:local", (e) => heard.push(e.payload));
            await weft.emit("e2e:local", "from the local page");
            await e2e.until(() => heard.length > 0);
            await unlisten();
            return heard;
        """)
        self.assertEqual(got, ["from the local page"])

    def test_commands_outside_the_table_are_refused_here_too(self):
        result = self.s.invoke("plugin:window|start_dragging", page="local")
        self.assertFalse(result.ok)
        self.assertEqual(result.error, "Command plugin:window|start_dragging not allowed by ACL")


if __name__ == "__main__":
    unittest.main(verbosity=2)
