"""The update flow end to end: the real program, run from a copy in a temporary folder, asks the
loopback release server once, 8 s after start, and tells the page; the page checks, downloads
with progress, installs the signed package over the copy and restarts into it."""

import base64
import json
import os
import shutil
import subprocess
import time
import unittest

import harness

UPDATE_PATH = "/desktop/updates/linux/x86_64/1.0.5"


class Updater(unittest.TestCase):
    def setUp(self):
        self.s = harness.Session(name="updater")
        self.s.__enter__()
        self.addCleanup(self.s.close)
        # The build tree's program is never replaced: the session runs a copy.
        folder = os.path.join(self.s.tmp, "installed")
        os.makedirs(folder)
        self.copy = os.path.join(folder, "tovra-desktop-e2e")
        shutil.copy2(self.s.program, self.copy)
        self.s.program = self.copy
        # The "new release": a program that records who it is and how it was started.
        self.marker = os.path.join(self.s.tmp, "restarted.txt")
        self.package = ("#!/bin/sh\n"
                        f"echo \"$$ $*\" > {self.marker}.tmp && mv {self.marker}.tmp {self.marker}\n"
                        ).encode()
        package_file = os.path.join(self.s.tmp, "package")
        with open(package_file, "wb") as f:
            f.write(self.package)
        subprocess.run(["minisign", "-S", "-s", harness.config("TOVRA_E2E_UPDATER_KEY"),
                        "-m", package_file], check=True, capture_output=True)
        with open(package_file + ".minisig", "rb") as f:
            signature = base64.b64encode(f.read()).decode()
        document = {
            "version": "v1.0.6",
            "notes": "A newer build",
            "pub_date": "2026-01-02T03:04:05Z",
            "platforms": {"linux-x86_64": {"url": self.s.origin + "/e2e/updates/package",
                                           "signature": signature}},
        }
        self.s.state.routes[UPDATE_PATH] = (200, json.dumps(document).encode(),
                                            "application/json")
        self.s.state.routes["/e2e/updates/package"] = (200, self.package,
                                                       "application/octet-stream")

    def ok(self, code, timeout=20):
        result = self.s.run_js(code, timeout=timeout)
        self.assertTrue(result.ok, f"page script failed: {result.error}")
        return result.value

    def test_announce_download_install_restart(self):
        self.s.start_app(args=["--first-arg"])
        started = self.s.app_started
        # The page reports once it has loaded, which is after the setup step started the
        # check; the upper bound is counted from there so that a slow start-up (a sanitizer
        # build on a loaded machine) is not taken for a late check.
        page_up = time.time()
        self.ok("""
            e2e.state.updates = [];
            await weft.listen("desktop:update-available",
                              (e) => e2e.state.updates.push({payload: e.payload, at: Date.now()}));
            return true;""")
        heard = self.ok("""
            await e2e.until(() => e2e.state.updates.length > 0, 15000);
            await e2e.sleep(500);
            return e2e.state.updates;""", timeout=30)
        self.assertEqual(len(heard), 1, heard)
        self.assertEqual(heard[0]["payload"], "1.0.6")
        after = heard[0]["at"] / 1000.0 - started
        print(f"announced {after:.2f} s after start", flush=True)
        self.assertGreaterEqual(after, 8.0)
        self.assertLess(heard[0]["at"] / 1000.0 - page_up, 10.0)
        with self.s.state.lock:
            requests = list(self.s.state.update_requests)
        self.assertEqual([path for _, path in requests], [UPDATE_PATH])
        print(f"requested {requests[0][0] - started:.2f} s after start", flush=True)
        self.assertGreaterEqual(requests[0][0] - started, 8.0)

        flow = self.ok("""
            const update = await weft.invoke("plugin:updater|check");
            const events = [];
            await weft.invoke("plugin:updater|download",
                              {rid: update.rid, onEvent: (m) => events.push(m)});
            await e2e.until(() => events.some((m) => m.event === "Finished"), 5000);
            await weft.invoke("plugin:updater|install", {rid: update.rid});
            return {update, events};""", timeout=60)
        update, events = flow["update"], flow["events"]
        self.assertEqual(update["version"], "1.0.6")
        self.assertEqual(update["currentVersion"], "1.0.5")
        self.assertEqual(update["body"], "A newer build")
        self.assertEqual(events[0], {"event": "Started", "contentLength": len(self.package)})
        self.assertEqual(events[-1], {"event": "Finished"})
        chunks = [m["chunkLength"] for m in events[1:-1]]
        self.assertTrue(chunks and all(m["event"] == "Progress" for m in events[1:-1]), events)
        self.assertEqual(sum(chunks), len(self.package))
        with open(self.copy, "rb") as f:
            self.assertEqual(f.read(), self.package)
        self.assertEqual(os.stat(self.copy).st_mode & 0o777, 0o755)

        # Restart: the new program takes over this very process, with its arguments.
        pid = self.s.app.pid
        self.s.post_js('await weft.invoke("plugin:process|restart");')
        self.s.wait_for(lambda: os.path.exists(self.marker), 20, "the restarted program")
        with open(self.marker) as f:
            recorded = f.read().split()
        self.assertEqual(recorded, [str(pid), "--first-arg"])


if __name__ == "__main__":
    unittest.main()
