"""The tray over the session bus: the program's StatusNotifierItem and its dbusmenu menu, read
and clicked with `gdbus call` as a panel would, with a stand-in StatusNotifierWatcher that
the test starts and stops. The display has no XEmbed tray (openbox has none), so with no
watcher the program has nowhere to show the icon and must simply run on."""

import os
import re
import struct
import subprocess
import time
import unittest
import zlib

import harness

ITEM_PATH = "/StatusNotifierItem"
MENU_PATH = "/MenuBar"
ITEM_IFACE = "org.kde.StatusNotifierItem"
MENU_IFACE = "com.canonical.dbusmenu"
ICON = os.path.join(harness.HERE, "..", "..", "icons", "32x32.png")


def png_rgba(path):
    """The pixels of an 8-bit RGBA, non-interlaced PNG, rows from the top."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, color, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert (depth, color, interlace) == (8, 6, 0), "not 8-bit RGBA"
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw, stride, out, prev = zlib.decompress(idat), width * 4, bytearray(), bytearray(width * 4)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b = prev[i]
            c = prev[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 0xFF
        out += line
        prev = line
    return width, height, bytes(out)


def gvariant_bytes(text):
    """The bytes of the first `ay` in gdbus's text output ([byte 0x01, 0x02, …] or b'…')."""
    listed = re.search(r"\[byte (0x[0-9a-f]{2}(?:, 0x[0-9a-f]{2})*)\]", text)
    if listed:
        return bytes(int(h, 16) for h in listed.group(1).split(", "))
    quoted = re.search(r"b'((?:[^'\\]|\\.)*)'", text)
    assert quoted, "no byte array in " + text[:200]
    return quoted.group(1).encode("latin-1").decode("unicode_escape").encode("latin-1")


class Tray(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.s = harness.Session(name="tray")
        cls.s.__enter__()
        cls.watcher = None
        try:
            cls.wid = cls.s.start_app_mapped()
            cls.service = f"org.kde.StatusNotifierItem-{cls.s.app.pid}-1"
        except BaseException:
            cls.s.close()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.s.close()

    # ---- helpers ------------------------------------------------------------------------------

    def gdbus(self, *args, check=True, timeout=20):
        done = subprocess.run(["gdbus", *args], env=self.s.env, capture_output=True, text=True,
                              timeout=timeout)
        if check:
            self.assertEqual(done.returncode, 0, f"gdbus {' '.join(args)}: {done.stderr}")
        return done

    def call(self, path, method, *args, dest=None, check=True):
        return self.gdbus("call", "--session", "--dest", dest or self.service, "--object-path",
                          path, "--method", method, "--", *args, check=check)

    def item_property(self, name):
        return self.call(ITEM_PATH, "org.freedesktop.DBus.Properties.Get", ITEM_IFACE,
                         name).stdout.strip()

    def bus_names(self):
        out = self.call("/org/freedesktop/DBus", "org.freedesktop.DBus.ListNames",
                        dest="org.freedesktop.DBus").stdout
        return re.findall(r"'([^']+)'", out)

    def start_watcher(self):
        self.__class__.watcher = self.s._spawn("watcher", [harness.config("TOVRA_E2E_SNI_WATCHER")])
        self.s.wait_for(lambda: "owner org.kde.StatusNotifierWatcher" in self.s.log_tail("watcher"),
                        10, "the watcher's name")

    def stop_watcher(self):
        if self.watcher is not None:
            self.s.stop_process(self.watcher)
            self.__class__.watcher = None

    def registrations(self):
        return re.findall(r"^item (\S+) (\S+)$", self.s.log_tail("watcher", 100000), re.M)

    def mapped(self):
        return self.s.map_state(self.wid) == "IsViewable"

    def hide(self):
        result = self.s.invoke("window_close")
        self.assertTrue(result.ok, result.error)
        self.s.wait_for(lambda: not self.mapped(), 10, "a hidden window")

    # ---- tests, in order ----------------------------------------------------------------------

    def test_1_without_watcher_or_tray_the_program_runs_on(self):
        self.s.wait_for(lambda: self.service in self.bus_names(), 10, "the item's bus name")
        time.sleep(0.5)
        self.assertTrue(self.s.app_running())
        self.assertTrue(self.mapped())
        result = self.s.invoke("get_desktop_info")
        self.assertTrue(result.ok, result.error)
        self.assertEqual(result.value["version"], "1.0.5")

    def test_2_a_watcher_that_appears_later_gets_the_item(self):
        self.start_watcher()
        self.s.wait_for(lambda: self.registrations(), 10, "the item's registration")
        self.assertEqual([service for service, _ in self.registrations()], [self.service])
        # The watcher goes and another comes: the item registers again.
        self.stop_watcher()
        self.start_watcher()
        self.s.wait_for(lambda: self.registrations(), 10, "the second registration")
        self.assertEqual([service for service, _ in self.registrations()], [self.service])

    def test_3_the_item_shows_the_icon_and_the_name(self):
        self.assertEqual(self.item_property("ToolTip"), "(<('', @a(iiay) [], 'Tovra', '')>,)")
        self.assertEqual(self.item_property("Title"), "(<''>,)")
        self.assertEqual(self.item_property("ItemIsMenu"), "(<false>,)")
        self.assertEqual(self.item_property("Status"), "(<'Active'>,)")
        self.assertEqual(self.item_property("Category"), "(<'ApplicationStatus'>,)")
        self.assertEqual(self.item_property("Menu"), "(<objectpath '/MenuBar'>,)")

        pixmap = self.item_property("IconPixmap")
        size = re.match(r"\(<\[\((\d+), (\d+), ", pixmap)
        self.assertIsNotNone(size, pixmap[:100])
        self.assertEqual((int(size.group(1)), int(size.group(2))), (32, 32))
        argb = gvariant_bytes(pixmap)
        self.assertEqual(len(argb), 4096)
        width, height, rgba = png_rgba(ICON)
        self.assertEqual((width, height), (32, 32))
        expected = bytearray()
        for i in range(0, len(rgba), 4):
            r, g, b, a = rgba[i:i + 4]
            expected += bytes((a, r, g, b))
        self.assertEqual(argb, bytes(expected))

    def test_4_activate_brings_a_hidden_window_back(self):
        self.hide()
        self.call(ITEM_PATH, f"{ITEM_IFACE}.Activate", "10", "10")
        self.s.wait_for(self.mapped, 10, "the window shown again")
        # A middle click (SecondaryActivate) and the host's context menu request do nothing.
        self.hide()
        self.call(ITEM_PATH, f"{ITEM_IFACE}.SecondaryActivate", "10", "10")
        self.call(ITEM_PATH, f"{ITEM_IFACE}.ContextMenu", "10", "10")
        time.sleep(1.0)
        self.assertFalse(self.mapped())
        self.assertTrue(self.s.app_running())

    def test_5_the_menu_reads_open_a_separator_and_quit(self):
        out = self.call(MENU_PATH, f"{MENU_IFACE}.GetLayout", "0", "-1", "[]").stdout
        items = re.findall(r"\((\d+), \{([^{}]*)\}, @?a?v? ?\[\]\)", out)
        self.assertEqual([int(i) for i, _ in items], [1, 2, 3], out)
        self.assertIn("'label': <'Open Tovra'>", items[0][1])
        self.assertIn("'enabled': <true>", items[0][1])
        self.assertIn("'type': <'separator'>", items[1][1])
        self.assertIn("'label': <'Quit Tovra'>", items[2][1])
        self.assertIn("'enabled': <true>", items[2][1])
        version = self.call(MENU_PATH, "org.freedesktop.DBus.Properties.Get", MENU_IFACE,
                            "Version").stdout.strip()
        self.assertEqual(version, "(<uint32 3>,)")
        # What a hostile or confused peer may send is refused without harm.
        for args in (["99", "-1", "[]"], ["-5", "-1", "[]"]):
            bad = self.call(MENU_PATH, f"{MENU_IFACE}.GetLayout", *args, check=False)
            self.assertNotEqual(bad.returncode, 0)
        bad = self.call(MENU_PATH, f"{MENU_IFACE}.Event", "2147483647", "clicked", "<0>", "0",
                        check=False)
        self.assertNotEqual(bad.returncode, 0)
        self.assertTrue(self.s.app_running())

    def test_6_open_shows_the_hidden_window(self):
        if self.mapped():
            self.hide()
        # Only "clicked" chooses; the separator chooses nothing.
        self.call(MENU_PATH, f"{MENU_IFACE}.Event", "1", "hovered", "<0>", "0")
        self.call(MENU_PATH, f"{MENU_IFACE}.Event", "2", "clicked", "<0>", "0")
        time.sleep(0.5)
        self.assertFalse(self.mapped())
        self.call(MENU_PATH, f"{MENU_IFACE}.Event", "1", "clicked", "<0>", "0")
        self.s.wait_for(self.mapped, 10, "the window shown again")

    def test_7_quit_ends_the_program_with_status_zero(self):
        self.hide()
        self.call(MENU_PATH, f"{MENU_IFACE}.Event", "3", "clicked", "<0>", "0", check=False)
        self.assertEqual(self.s.app.wait(20), 0)

    def test_8_a_watcher_already_there_gets_the_item_at_start(self):
        self.assertIsNotNone(self.watcher)
        app = self.s.start_app(name="app2", wait=False)
        service = f"org.kde.StatusNotifierItem-{app.pid}-1"
        self.s.wait_for(lambda: service in [s for s, _ in self.registrations()], 60,
                        "the registration at start")
        self.s.stop_process(app)


if __name__ == "__main__":
    unittest.main(verbosity=2)
