#!/usr/bin/env bash
# Builds the program (dev preset) and starts it. With a display it runs in the foreground.
# Without one ($DISPLAY unset) it runs under Xvfb with a window manager and a private session
# bus for a few seconds, saves a screenshot to build/screenshot.png and stops everything it
# started.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "$(id -u)" -eq 0 ]; then
  ./scripts/install-deps.sh
else
  echo "start: not root, so the dependencies are not installed (scripts/install-deps.sh needs root)"
fi

cmake --preset dev
cmake --build --preset dev -j"$(nproc)"
program=build/dev/src/tovra-desktop

if [ -n "${DISPLAY:-}" ]; then
  exec "${program}"
fi

seconds=${TOVRA_START_SECONDS:-8}
screenshot=build/screenshot.png
tmp=$(mktemp -d "${TMPDIR:-/tmp}/tovra-start.XXXXXX")
pids=()

# Each helper runs in a session of its own (setsid), so its pid is also its process group and
# ending the group ends whatever it started, and nothing else.
stop_all() {
  local i pid
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    pid=${pids[i]}
    kill -TERM -- "-${pid}" 2>/dev/null || true
    for _ in $(seq 50); do
      kill -0 "${pid}" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL -- "-${pid}" 2>/dev/null || true
    wait "${pid}" 2>/dev/null || true
  done
  rm -rf "${tmp}"
}
trap stop_all EXIT

wait_for_file() {
  for _ in $(seq 200); do
    [ -s "$1" ] && return 0
    sleep 0.05
  done
  echo "start: $2 did not start" >&2
  return 1
}

setsid Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"${tmp}/display" \
  >"${tmp}/xvfb.log" 2>&1 &
pids+=($!)
wait_for_file "${tmp}/display" Xvfb
export DISPLAY=":$(head -n 1 "${tmp}/display")"

setsid dbus-daemon --session --nofork --nopidfile --address="unix:path=${tmp}/bus" \
  --print-address=3 3>"${tmp}/bus-address" >"${tmp}/dbus.log" 2>&1 &
pids+=($!)
wait_for_file "${tmp}/bus-address" dbus-daemon
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "${tmp}/bus-address")
export DBUS_SESSION_BUS_ADDRESS
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-${tmp}}
export NO_AT_BRIDGE=1

setsid openbox --sm-disable >"${tmp}/openbox.log" 2>&1 &
pids+=($!)

setsid "${program}" &
pids+=($!)
echo "start: running ${program} on ${DISPLAY} for ${seconds} s"
sleep "${seconds}"
if ! kill -0 "${pids[-1]}" 2>/dev/null; then
  echo "start: the program ended early" >&2
  exit 1
fi
import -window root "${screenshot}"
echo "start: screenshot saved to $(pwd)/${screenshot}"
