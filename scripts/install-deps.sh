#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Tovra Desktop needs.
# Idempotent; run as root.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config git clang-format-19 clang-tidy-19
  # libraries
  libgtk-3-dev libwebkit2gtk-4.1-dev libglib2.0-dev nlohmann-json3-dev libasio-dev
  libcurl4-openssl-dev libbrotli-dev libsodium-dev libicu-dev libpcre2-dev libpng-dev libx11-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  # fuzzing (clang 19: clang 14 cannot compile libstdc++ 12's std::expected)
  clang-19 libclang-rt-19-dev
  # test-time peers: a real X server, window manager, session bus, signatures, TLS
  xvfb xauth openbox xdotool x11-utils dbus dbus-x11 minisign openssl python3 imagemagick
  # icon files
  icnsutils
)

if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: run as root (apt-get needs it)" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${packages[@]}"
