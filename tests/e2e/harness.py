"""The e2e harness: the real program under Xvfb, with a window manager, a private session bus,
a home of its own and the service served over HTTPS on loopback.

A test drives the page through the test server: it queues a script for a page, the page's
driver (site/driver.js) runs it and posts the result back. Everything the harness starts is a
process of its own session and is ended through its pid; every file lives in one temporary
folder that is removed at the end.
"""

import contextlib
import itertools
import json
import os
import shutil
import signal
import socket
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

HERE = os.path.dirname(os.path.abspath(__file__))
SITE = os.path.join(HERE, "site")
FAKE_BIN = os.path.join(HERE, "fake-bin")

# The window title the configuration gives the main window.
WINDOW_TITLE = "Tovra"


def config(name, default=None):
    """A setting of the test run, handed down by ctest (or by the benchmark script)."""
    value = os.environ.get(name, default)
    if value is None:
        raise RuntimeError(f"{name} is not set")
    return value


class PageError(Exception):
    pass


class PageResult:
    def __init__(self, ok, value=None, error=None):
        self.ok = ok
        self.value = value
        self.error = error

    def __repr__(self):
        return f"PageResult(ok={self.ok!r}, value={self.value!r}, error={self.error!r})"


class ServerState:
    """What the pages and the tests share: queued scripts, results, greetings, requests."""

    def __init__(self):
        self.lock = threading.Condition()
        self.jobs = {}  # page id -> list of jobs
        self.results = {}  # job id -> result object
        self.hellos = {}  # page id -> list of greetings
        self.requests = []  # (origin port, method, path)
        self.ids = itertools.count(1)
        # Answers a test sets for paths of its own: path -> (status, body bytes, content type).
        self.routes = {}
        # Requests to the update endpoint: (epoch seconds, path).
        self.update_requests = []

    def put_job(self, page, code):
        with self.lock:
            job_id = next(self.ids)
            self.jobs.setdefault(page, []).append({"id": job_id, "code": code})
            self.lock.notify_all()
            return job_id

    def take_job(self, page, timeout):
        deadline = time.monotonic() + timeout
        with self.lock:
            while not self.jobs.get(page):
                left = deadline - time.monotonic()
                if left <= 0:
                    return None
                self.lock.wait(left)
            return self.jobs[page].pop(0)

    def put_result(self, job_id, result):
        with self.lock:
            self.results[job_id] = result
            self.lock.notify_all()

    def wait_result(self, job_id, timeout):
        deadline = time.monotonic() + timeout
        with self.lock:
            while job_id not in self.results:
                left = deadline - time.monotonic()
                if left <= 0:
                    return None
                self.lock.wait(left)
            return self.results.pop(job_id)

    def put_hello(self, page, hello):
        with self.lock:
            hello["received"] = time.time()
            self.hellos.setdefault(page, []).append(hello)
            self.lock.notify_all()

    def wait_hello(self, page, count, timeout):
        deadline = time.monotonic() + timeout
        with self.lock:
            while len(self.hellos.get(page, [])) < count:
                left = deadline - time.monotonic()
                if left <= 0:
                    return None
                self.lock.wait(left)
            return self.hellos[page][count - 1]

    def hello_count(self, page):
        with self.lock:
            return len(self.hellos.get(page, []))


def make_handler(state, site_dir, origins):
    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, fmt, *args):  # quiet: results go through the state
            pass

        def _send(self, status, body=b"", content_type="text/plain; charset=utf-8", extra=()):
            self.send_response(status)
            self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Cache-Control", "no-store")
            # The page on the local asset origin reports to this server too.
            self.send_header("Access-Control-Allow-Origin", "*")
            self.send_header("Access-Control-Allow-Headers", "Content-Type")
            for name, value in extra:
                self.send_header(name, value)
            self.end_headers()
            if self.command != "HEAD":
                self.wfile.write(body)

        def _file(self, name, content_type):
            with open(os.path.join(site_dir, name), "rb") as f:
                body = f.read()
            # Pages learn the other origin's address from the served text.
            for key, value in origins.items():
                body = body.replace(("@@" + key + "@@").encode(), value.encode())
            self._send(200, body, content_type)

        def _body(self):
            length = int(self.headers.get("Content-Length") or 0)
            return self.rfile.read(length) if length else b""

        def do_OPTIONS(self):
            self._send(204, extra=[("Access-Control-Allow-Methods", "GET, POST")])

        def do_GET(self):
            url = urllib.parse.urlsplit(self.path)
            query = urllib.parse.parse_qs(url.query)
            with state.lock:
                state.requests.append((self.server.server_port, "GET", self.path))
            if url.path == "/channels/@me" or url.path == "/channels/@me/":
                self._file("service.html", "text/html; charset=utf-8")
            elif url.path == "/frame.html":
                self._file("frame.html", "text/html; charset=utf-8")
            elif url.path == "/e2e/driver.js":
                self._file("driver.js", "text/javascript; charset=utf-8")
            elif url.path == "/e2e/next":
                page = query.get("page", ["service"])[0]
                job = state.take_job(page, 10.0)
                if job is None:
                    self._send(204)
                else:
                    self._send(200, json.dumps(job).encode(), "application/json")
            elif url.path.startswith("/desktop/updates/"):
                with state.lock:
                    state.update_requests.append((time.time(), url.path))
                    route = state.routes.get(url.path)
                if route is None:
                    self._send(204)  # no newer release
                else:
                    self._send(*route)
            elif url.path in state.routes:
                self._send(*state.routes[url.path])
            elif url.path == "/favicon.ico":
                self._send(404)
            else:
                self._send(404, b"not found")

        def do_POST(self):
            url = urllib.parse.urlsplit(self.path)
            body = self._body()
            with state.lock:
                state.requests.append((self.server.server_port, "POST", self.path))
            try:
                message = json.loads(body or b"{}")
            except ValueError:
                self._send(400, b"bad json")
                return
            if url.path == "/e2e/result":
                state.put_result(message.get("id"), message)
                self._send(204)
            elif url.path == "/e2e/hello":
                state.put_hello(message.get("page", "?"), message)
                self._send(204)
            else:
                self._send(404)

    return Handler


class HttpsServer(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 64

    def handle_error(self, request, client_address):
        # A page that navigates away, or a program that is ended, drops its open requests.
        error = sys.exc_info()[1]
        if isinstance(error, (ConnectionError, ssl.SSLError, TimeoutError)):
            return
        super().handle_error(request, client_address)


def start_https_server(state, port, cert_chain, key, origins, wait_for_port=0.0):
    """Serves the test site over HTTPS on 127.0.0.1:`port` (0: any free port). A fixed port that
    is busy is waited for: another e2e run holds it, and the program under test only ever
    talks to the port it was built for."""
    deadline = time.monotonic() + wait_for_port
    while True:
        try:
            server = HttpsServer(("127.0.0.1", port), make_handler(state, SITE, origins))
            break
        except OSError:
            if time.monotonic() >= deadline:
                raise
            time.sleep(0.5)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert_chain, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    thread = threading.Thread(target=server.serve_forever, name=f"https:{port}", daemon=True)
    thread.start()
    return server


class Session:
    """One run of the program with its peers. Use as a context manager."""

    def __init__(self, program=None, name="e2e", extra_args=()):
        self.program = program or config("TOVRA_E2E_PROGRAM")
        self.tls_dir = config("TOVRA_E2E_TLS_DIR")
        self.port = int(config("TOVRA_E2E_PORT"))
        self.artifacts = config("TOVRA_E2E_ARTIFACTS", os.path.dirname(self.program))
        self.name = name
        self.extra_args = list(extra_args)
        self.tmp = None
        self.processes = []  # (name, Popen), in start order
        self.servers = []
        self.state = ServerState()
        self.env = None
        self.app = None
        self.app_started = None  # epoch seconds just before the program was started

    # ---- set-up -----------------------------------------------------------------------------

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()

    def _start(self):
        self.tmp = tempfile.mkdtemp(prefix=f"tovra-{self.name}-")
        home = os.path.join(self.tmp, "home")
        runtime = os.path.join(self.tmp, "runtime")
        for d in (home, runtime):
            os.makedirs(d, mode=0o700)
        self.open_log = os.path.join(self.tmp, "xdg-open.log")
        env = {
            "PATH": FAKE_BIN + os.pathsep + os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": home,
            "USER": os.environ.get("USER", "e2e"),
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            "XDG_STATE_HOME": os.path.join(home, ".local", "state"),
            "XDG_RUNTIME_DIR": runtime,
            "TMPDIR": self.tmp,
            "LANG": "C.UTF-8",
            "GDK_BACKEND": "x11",
            # No accessibility bus: it would be a session service started behind our back.
            "NO_AT_BRIDGE": "1",
            "GTK_A11Y": "none",
            "LIBGL_ALWAYS_SOFTWARE": "1",
            "TOVRA_E2E_OPEN_LOG": self.open_log,  # read by fake-bin/xdg-open only
        }
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if name in os.environ:
                env[name] = os.environ[name]
        # GTK and WebKit keep their caches until exit by design; leaks would only be noise.
        env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", "") + ":detect_leaks=0").lstrip(":")
        env["UBSAN_OPTIONS"] = (env.get("UBSAN_OPTIONS", "") + ":suppressions="
                                + os.path.join(HERE, "ubsan.supp")).lstrip(":")
        for d in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"):
            os.makedirs(env[d], exist_ok=True)
        self.env = env

        self._start_display()
        self._start_bus()
        self._start_window_manager()
        self._start_servers()

    def _spawn(self, name, argv, pass_fds=(), stdout=None, stderr=None, env=None):
        log = open(os.path.join(self.tmp, f"{name}.log"), "wb")
        proc = subprocess.Popen(
            argv,
            env=env or self.env,
            stdin=subprocess.DEVNULL,
            stdout=stdout if stdout is not None else log,
            stderr=stderr if stderr is not None else log,
            pass_fds=pass_fds,
            start_new_session=True,  # its own process group, ended through its pid
            cwd=self.tmp,
        )
        log.close()
        self.processes.append((name, proc))
        return proc

    def _read_fd_line(self, fd, proc, what, timeout=20.0):
        data = b""
        deadline = time.monotonic() + timeout
        os.set_blocking(fd, False)
        while b"\n" not in data:
            if proc.poll() is not None:
                raise RuntimeError(f"{what} ended early: {self.log_tail(what)}")
            if time.monotonic() > deadline:
                raise RuntimeError(f"{what} did not start")
            try:
                chunk = os.read(fd, 4096)
                if chunk:
                    data += chunk
                    continue
            except BlockingIOError:
                pass
            time.sleep(0.02)
        os.close(fd)
        return data.decode().strip()

    def _start_display(self):
        r, w = os.pipe()
        proc = self._spawn("Xvfb", ["Xvfb", "-displayfd", str(w), "-screen", "0", "1920x1080x24",
                                    "-nolisten", "tcp", "-noreset"], pass_fds=(w,))
        os.close(w)
        number = self._read_fd_line(r, proc, "Xvfb")
        self.display = ":" + number
        self.env["DISPLAY"] = self.display

    def _start_bus(self):
        r, w = os.pipe()
        socket_path = os.path.join(self.tmp, "bus")
        proc = self._spawn("dbus-daemon", ["dbus-daemon", "--session", "--nofork", "--nopidfile",
                                           f"--address=unix:path={socket_path}",
                                           f"--print-address={w}"], pass_fds=(w,))
        os.close(w)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self._read_fd_line(r, proc, "dbus-daemon")

    def _start_window_manager(self):
        self._spawn("openbox", ["openbox", "--sm-disable"])
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            out = self.x(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False)
            if "window id" in out:
                return
            time.sleep(0.1)
        raise RuntimeError("openbox did not take the display: " + self.log_tail("openbox"))

    def _start_servers(self):
        chain = os.path.join(self.tls_dir, "server-chain.pem")
        key = os.path.join(self.tls_dir, "server.key")
        origins = {}
        # The other origin: the same host on another port, for the cross-origin frame.
        other = start_https_server(self.state, 0, chain, key, origins)
        self.servers.append(other)
        self.other_origin = f"https://localhost:{other.server_port}"
        self.origin = f"https://localhost:{self.port}"
        origins.update({"OTHER_ORIGIN": self.other_origin, "SERVICE_ORIGIN": self.origin})
        self.servers.append(start_https_server(self.state, self.port, chain, key, origins,
                                               wait_for_port=600.0))

    # ---- the program ------------------------------------------------------------------------

    def start_app(self, args=(), wait=True, name="app"):
        self.app_started = time.time()
        proc = self._spawn(name, [self.program, *self.extra_args, *args])
        if name == "app":
            self.app = proc
        if wait:
            self.wait_page("service", 1, timeout=60)
        return proc

    def wait_page(self, page, count=1, timeout=30):
        hello = self.state.wait_hello(page, count, timeout)
        if hello is None:
            raise AssertionError(f"page `{page}` did not report (#{count}); program log:\n"
                                 + self.log_tail("app"))
        return hello

    def post_js(self, code, page="service"):
        """Queues `code` for the page without waiting for its result (a script that navigates
        away may never report)."""
        self.state.put_job(page, code)

    def run_js(self, code, page="service", timeout=20):
        """Runs `code` as the body of an async function in the page; returns a PageResult."""
        job = self.state.put_job(page, code)
        result = self.state.wait_result(job, timeout)
        if result is None:
            raise AssertionError(f"page `{page}` did not answer job {job} in {timeout} s; "
                                 "program log:\n" + self.log_tail("app"))
        return PageResult(result.get("ok"), result.get("value"), result.get("error"))

    def invoke(self, command, args=None, page="service", timeout=20):
        return self.run_js(f"return await weft.invoke({json.dumps(command)}, "
                           f"{json.dumps(args if args is not None else {})});", page, timeout)

    def app_running(self):
        return self.app is not None and self.app.poll() is None

    # ---- the display ------------------------------------------------------------------------

    def x(self, argv, check=True):
        done = subprocess.run(argv, env=self.env, capture_output=True, text=True, timeout=20)
        if check and done.returncode != 0:
            raise RuntimeError(f"{argv[0]} failed: {done.stderr.strip()}")
        return done.stdout

    def window_ids(self, visible_only=False):
        argv = ["xdotool", "search"]
        if visible_only:
            argv.append("--onlyvisible")
        out = self.x(argv + ["--name", f"^{WINDOW_TITLE}$"], check=False)
        return [line.strip() for line in out.split() if line.strip()]

    def window_id(self, timeout=20):
        """The mapped main window's X id."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            ids = self.window_ids(visible_only=True)
            if ids:
                return ids[0]
            time.sleep(0.1)
        raise AssertionError("no window named " + WINDOW_TITLE + "; program log:\n"
                             + self.log_tail("app"))

    def start_app_mapped(self, **kwargs):
        """Starts the program and waits until its main window is mapped; returns its X id."""
        self.start_app(**kwargs)
        wid = self.window_id()
        self.wait_for(lambda: self.map_state(wid) == "IsViewable", 20, "a mapped window")
        return wid

    def map_state(self, wid):
        for line in self.x(["xwininfo", "-id", wid]).splitlines():
            line = line.strip()
            if line.startswith("Map State:"):
                return line.split(":", 1)[1].strip()
        return "?"

    def net_wm_state(self, wid):
        return self.x(["xprop", "-id", wid, "_NET_WM_STATE"], check=False)

    def wait_for(self, predicate, timeout=10, what="condition"):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if predicate():
                return True
            time.sleep(0.05)
        raise AssertionError(f"timed out waiting for {what}")

    def screenshot(self, file_name="screenshot.png", min_colors=32, timeout=15):
        """Saves the whole screen as PNG under the artifacts folder. The first frames of a page
        can still be blank, so it waits until the image has at least `min_colors` colours
        (text alone brings dozens)."""
        os.makedirs(self.artifacts, exist_ok=True)
        path = os.path.join(self.artifacts, file_name)
        deadline = time.monotonic() + timeout
        while True:
            self.x(["import", "-window", "root", path])
            colors = int(self.x(["identify", "-format", "%k", path]).strip() or 0)
            if colors >= min_colors or time.monotonic() > deadline:
                return path
            time.sleep(0.3)

    # ---- logs and the end -------------------------------------------------------------------

    def log_tail(self, name, size=4000):
        if not self.tmp:
            return ""
        with contextlib.suppress(OSError):
            with open(os.path.join(self.tmp, f"{name}.log"), "rb") as f:
                data = f.read()
            return data[-size:].decode(errors="replace")
        return ""

    def stop_process(self, proc, grace=5.0):
        if proc.poll() is not None:
            return
        with contextlib.suppress(ProcessLookupError):
            os.killpg(proc.pid, signal.SIGTERM)
        try:
            proc.wait(grace)
        except subprocess.TimeoutExpired:
            with contextlib.suppress(ProcessLookupError):
                os.killpg(proc.pid, signal.SIGKILL)
            proc.wait(grace)
        # Whatever the process left in its group (WebKit's helpers) goes with it.
        with contextlib.suppress(ProcessLookupError, PermissionError):
            os.killpg(proc.pid, signal.SIGKILL)

    def close(self):
        for name, proc in reversed(self.processes):
            self.stop_process(proc)
        self.processes.clear()
        for server in self.servers:
            server.shutdown()
            server.server_close()
        self.servers.clear()
        if self.tmp and os.environ.get("TOVRA_E2E_KEEP_TMP") != "1":
            shutil.rmtree(self.tmp, ignore_errors=True)


def proc_status(pid, field):
    """A field of /proc/<pid>/status, in kB for memory fields."""
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return None


if __name__ == "__main__":
    # A quick look by hand: start a session and keep it until Enter.
    with Session(program=sys.argv[1]) as s:
        s.start_app()
        print("display", s.display, "running; press Enter to end")
        input()
