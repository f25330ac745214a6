"""Closing hides the main window and the program keeps running; a second launch brings it back
and ends at once; a deep link handed to a second launch reaches the page."""

import os
import time
import unittest

import harness


class CloseAndRelaunch(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.s = harness.Session(name="close")
        cls.s.__enter__()
        try:
            cls.wid = cls.s.start_app_mapped()
        except BaseException:
            cls.s.close()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.s.close()

    def ok(self, code):
        result = self.s.run_js(code)
        self.assertTrue(result.ok, f"page script failed: {result.error}")
        return result.value

    def mapped(self):
        return self.s.map_state(self.wid) == "IsViewable"

    def second_launch(self, *args):
        proc = self.s.start_app(args=args, wait=False, name="second")
        try:
            return proc.wait(30)
        finally:
            self.s.stop_process(proc)

    def test_1_window_close_hides_and_the_program_stays(self):
        self.assertIsNone(self.ok('return await weft.invoke("window_close");'))
        self.s.wait_for(lambda: self.s.map_state(self.wid) == "IsUnMapped", 10, "a hidden window")
        time.sleep(1.0)
        self.assertTrue(self.s.app_running())
        # The same window, not a new one; its page is still there and still answers.
        self.assertIn(self.wid, self.s.window_ids())
        self.assertEqual(self.ok('return (await weft.invoke("get_desktop_info")).version;'),
                         "1.0.5")
        # Closing a hidden window again changes nothing.
        self.assertIsNone(self.ok('return await weft.invoke("window_close");'))
        time.sleep(0.5)
        self.assertEqual(self.s.map_state(self.wid), "IsUnMapped")
        self.assertTrue(self.s.app_running())

    def test_2_second_launch_shows_the_window_and_exits(self):
        if self.mapped():
            self.ok('return await weft.invoke("window_close");')
            self.s.wait_for(lambda: not self.mapped(), 10, "a hidden window")
        self.assertEqual(self.second_launch("--some", "argument"), 0)
        self.s.wait_for(self.mapped, 15, "the window shown again")
        self.assertTrue(self.s.app_running())
        # The page was not reloaded: still one greeting from it.
        self.assertEqual(self.s.state.hello_count("service"), 1)

    def test_3_deep_link_from_a_second_launch_reaches_the_page(self):
        self.ok("""
            e2e.state.links = [];
            e2e.state.unlistenLinks = await weft.listen("desktop:deep-link",
                                                        (e) => e2e.state.links.push(e.payload));
        """)
        link = "tovra://channels/123/456?x=1"
        self.assertEqual(self.second_launch(link), 0)
        links = self.ok("""
            await e2e.until(() => e2e.state.links.length > 0, 10000);
            return e2e.state.links;
        """)
        self.assertEqual(links, [[link]])
        self.assertTrue(self.mapped())


if __name__ == "__main__":
    unittest.main(verbosity=2)
