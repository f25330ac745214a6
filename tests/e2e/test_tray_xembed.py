"""The tray's fallback: no StatusNotifierWatcher on the bus, but an XEmbed system tray on the
display (a stand-in that docks whatever asks). The program's icon docks there and takes the
same clicks and menu as the bus item."""

import re
import time
import unittest

import harness


class XembedTray(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.s = harness.Session(name="xembed")
        cls.s.__enter__()
        try:
            cls.s._spawn("xembed-tray", [harness.config("TOVRA_E2E_XEMBED_TRAY")])
            cls.s.wait_for(lambda: "owner _NET_SYSTEM_TRAY_S0" in cls.s.log_tail("xembed-tray"),
                           10, "the tray's selection")
            cls.wid = cls.s.start_app_mapped()
        except BaseException:
            cls.s.close()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.s.close()

    def docked(self):
        return re.findall(r"^dock (0x[0-9a-f]+)$", self.s.log_tail("xembed-tray"), re.M)

    def mapped(self):
        return self.s.map_state(self.wid) == "IsViewable"

    def hide(self):
        result = self.s.invoke("window_close")
        self.assertTrue(result.ok, result.error)
        self.s.wait_for(lambda: not self.mapped(), 10, "a hidden window")

    def click(self, button):
        icon = self.docked()[0]
        self.s.x(["xdotool", "mousemove", "--window", str(int(icon, 16)), "8", "8",
                  "click", str(button)])

    def test_1_the_icon_docks_in_the_tray(self):
        self.s.wait_for(lambda: self.docked(), 20, "the icon docked")
        self.assertEqual(len(self.docked()), 1)
        icon = self.docked()[0]
        self.s.wait_for(lambda: self.s.map_state(str(int(icon, 16))) == "IsViewable", 10,
                        "the docked icon shown")

    def test_2_a_left_click_brings_a_hidden_window_back_a_middle_click_does_not(self):
        self.s.wait_for(lambda: self.docked(), 20, "the icon docked")
        self.hide()
        self.click(2)
        time.sleep(1.0)
        self.assertFalse(self.mapped())
        self.click(1)
        self.s.wait_for(self.mapped, 10, "the window shown again")

    def test_3_the_menu_opens_on_a_right_click_and_quit_ends_the_program(self):
        self.s.wait_for(lambda: self.docked(), 20, "the icon docked")
        self.hide()
        self.click(3)
        time.sleep(1.0)
        # The menu has the keyboard: Up from nothing chosen is its last item, "Quit Tovra".
        self.s.x(["xdotool", "key", "Up", "Return"])
        self.assertEqual(self.s.app.wait(20), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
