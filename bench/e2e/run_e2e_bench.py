#!/usr/bin/env python3
"""Page-command figures through the real webview, in one run on one display:

- the program's page command round trip: the page calls `get_desktop_info` 1,000 times in
  sequence; mean microseconds per call;
- beside it, WebKit's bare script-message round trip (tovra_bench_bare_webview), same count;
- time from process start to the first reply of a page command, for both;
- peak resident memory (VmHWM) of each UI process.

Usage: run_e2e_bench.py BUILD_DIR [--calls N] [--json FILE]
BUILD_DIR is a configured and built tree (build/release); its e2e/ folder holds the programs.
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "e2e"))

import harness  # noqa: E402


def cache_value(build_dir, name, default):
    try:
        with open(os.path.join(build_dir, "CMakeCache.txt")) as f:
            for line in f:
                if line.startswith(name + ":"):
                    return line.split("=", 1)[1].strip()
    except OSError:
        pass
    return default


def bare_round_trip(session, program):
    started = time.time()
    done = subprocess.run([program], env=session.env, capture_output=True, text=True, timeout=180,
                          cwd=session.tmp)
    if done.returncode != 0:
        raise RuntimeError(f"{program} failed ({done.returncode}): {done.stderr[-2000:]}")
    line = [l for l in done.stdout.splitlines() if l.startswith("{")][-1]
    data = json.loads(line)
    return {
        "calls": data["result"]["calls"],
        "mean_us": data["result"]["meanUs"],
        "first_reply_ms": data["result"]["firstReplyEpochMs"] - started * 1000.0,
        "peak_rss_kib": data["peakRssKiB"],
    }


def start_program(session):
    session.start_app()
    hello = session.wait_page("service")
    if "firstReplyEpochMs" not in hello:
        raise RuntimeError(f"the page got no first reply: {hello}")
    return hello["firstReplyEpochMs"] - session.app_started * 1000.0


def program_round_trip(session, calls, first_reply_ms):
    result = session.run_js(f"""
        const calls = {calls};
        let reply;
        for (let i = 0; i < 100; i++) reply = await weft.invoke("get_desktop_info");
        const start = performance.now();
        for (let i = 0; i < calls; i++) reply = await weft.invoke("get_desktop_info");
        return {{ meanUs: (performance.now() - start) * 1000 / calls, reply }};
    """, timeout=300)
    if not result.ok:
        raise RuntimeError(f"the page command failed: {result.error}")
    return {
        "calls": calls,
        "mean_us": result.value["meanUs"],
        "first_reply_ms": first_reply_ms,
        "peak_rss_kib": harness.proc_status(session.app.pid, "VmHWM"),
        "reply": result.value["reply"],
    }


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build_dir")
    parser.add_argument("--calls", type=int, default=1000)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--json", help="also write the figures to this file")
    args = parser.parse_args()

    e2e_dir = os.path.join(os.path.abspath(args.build_dir), "e2e")
    os.environ.setdefault("TOVRA_E2E_TLS_DIR", os.path.join(e2e_dir, "tls"))
    os.environ.setdefault("TOVRA_E2E_PORT", cache_value(args.build_dir, "TOVRA_E2E_PORT", "48443"))
    os.environ.setdefault("TOVRA_E2E_ARTIFACTS", e2e_dir)
    bare = os.path.join(e2e_dir, "tovra_bench_bare_webview")
    program = os.path.join(e2e_dir, "tovra-desktop-e2e")

    # The machine is shared, so the two are measured in turns and each figure is the median
    # of its rounds.
    rounds = {"bare_webkit": [], "page_command": []}
    with harness.Session(program=program, name="bench") as session:
        have_program = os.path.exists(program)
        if have_program:
            first_reply_ms = start_program(session)
        else:
            print(f"note: {program} is not built; only the bare round trip is measured")
        for _ in range(args.rounds):
            rounds["bare_webkit"].append(bare_round_trip(session, bare))
            if have_program:
                rounds["page_command"].append(program_round_trip(session, args.calls,
                                                                 first_reply_ms))
    figures = {}
    for name, runs in rounds.items():
        if runs:
            figures[name] = dict(runs[0])
            for key in ("mean_us", "first_reply_ms", "peak_rss_kib"):
                figures[name][key] = statistics.median(r[key] for r in runs)
            figures[name]["rounds_mean_us"] = [r["mean_us"] for r in runs]

    print(f"{'':28}{'mean round trip':>18}{'start to 1st reply':>20}{'peak RSS (UI)':>16}")
    for name, label in (("page_command", "page command (program)"), ("bare_webkit", "bare WebKit message")):
        if name in figures:
            f = figures[name]
            print(f"{label:28}{f['mean_us']:>15.1f} us{f['first_reply_ms']:>17.0f} ms"
                  f"{f['peak_rss_kib'] / 1024:>13.1f} MiB")
    if "page_command" in figures:
        ratio = figures["page_command"]["mean_us"] / figures["bare_webkit"]["mean_us"]
        print(f"page command / bare message: {ratio:.2f}x ({args.calls} sequential calls, median of "
              f"{args.rounds} rounds; per round: program "
              f"{', '.join(f'{v:.0f}' for v in figures['page_command']['rounds_mean_us'])} us, bare "
              f"{', '.join(f'{v:.0f}' for v in figures['bare_webkit']['rounds_mean_us'])} us)")
    if args.json:
        with open(args.json, "w") as f:
            json.dump(figures, f, indent=2)
    return 0


if __name__ == "__main__":
    sys.exit(main())
