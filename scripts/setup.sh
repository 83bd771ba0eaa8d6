#!/usr/bin/env bash
# Installs what Chronvel needs to build, run and test on Debian 12, then
# configures and builds it into build/. Safe to run again: it installs only
# what is missing and builds incrementally.
#   scripts/setup.sh [extra cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
    # build
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins
    libsqlitecpp-dev libsqlite3-dev
    libxcb1-dev libxcb-res0-dev libxcb-xfixes0-dev libxcb-shape0-dev
    libxcb-screensaver0-dev
    libgtest-dev libbenchmark-dev
    # the Debian package (CPack finds its dependencies with these)
    dpkg-dev file
    # running and testing on a real X server
    xvfb xauth openbox xdotool x11-apps x11-utils xterm xcompmgr trayer
    sqlite3 imagemagick desktop-file-utils fonts-dejavu-core fonts-wqy-microhei fonts-symbola
    # input idle time and the X screen saver; private buses with fake services
    x11-xserver-utils dbus-daemon dbus-bin python3-dbus python3-gi
    # counting the GUI thread's system calls (bench/presence-syscalls.sh)
    strace
    clang-format-14
    # the GNOME Shell backend: a headless Shell with Wayland clients (node,
    # below, checks the extension's module form)
    gnome-shell libglib2.0-bin
    # Wayland: building the protocol code, and real compositors and clients for the tests
    libwayland-dev wayland-protocols
    sway foot weston wtype xwayland grim kwin-wayland
    # the dashboard: HTTP server, capability handling, its executable test
    libcpp-httplib-dev zlib1g-dev libcap-dev libcap2-bin curl
    # ss, to find a free port below 1024 for the file-capability case
    iproute2
    # the dashboard's browser test (tests/browser)
    chromium
)
# Node.js and npm for the browser test's driver; a Node.js from elsewhere
# that brings its own npm is kept.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
    packages+=(nodejs npm)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# playwright-core at the version the lock file pins; it drives Debian's chromium
# and downloads no browser of its own.
(cd tests/browser && npm ci --no-audit --no-fund --loglevel=error)

build_dir=${CHRONVEL_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCHRONVEL_WERROR=ON -DCMAKE_INSTALL_PREFIX=/usr "$@" >/dev/null
cmake --build "$build_dir"
