#!/usr/bin/env bash
# Installs what Chronvel needs on Debian 12, then configures and builds it
# into build/. Safe to run again: it installs only what is missing and builds
# incrementally.
#   scripts/setup.sh [--tests] [extra cmake options...]
# Without --tests: what building, packaging and running need (scripts/run.sh),
# the tests and benchmarks left out of the build. With --tests: everything the
# test suite drives as well (scripts/test.sh): real X clients, compositors,
# GNOME Shell, KWin, sway, Chromium, Node.js.
# CHRONVEL_SETUP_DRY_RUN=1 prints the packages it would install and stops.
set -euo pipefail
cd "$(dirname "$0")/.."

tests=0
if [ "${1:-}" = "--tests" ]; then
    tests=1
    shift
fi

packages=(
    # build
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins
    libsqlitecpp-dev libsqlite3-dev
    libxcb1-dev libxcb-res0-dev libxcb-xfixes0-dev libxcb-shape0-dev
    libxcb-screensaver0-dev
    libwayland-dev wayland-protocols
    # the dashboard: HTTP server and capability handling
    libcpp-httplib-dev zlib1g-dev libcap-dev libcap2-bin
    # the Debian package (CPack finds its dependencies with these)
    dpkg-dev file
    # Qt's Wayland platform: a Wayland session without XWayland
    qt6-wayland
    # scripts/run.sh without a display: a virtual one (the X11 fixture)
    xvfb x11-utils openbox
)
test_packages=(
    libgtest-dev libbenchmark-dev
    # running and testing on a real X server
    xauth xdotool x11-apps xterm xcompmgr trayer
    # a compositor that draws shadows under every window (tests/orb/tst_orb_x11.cpp)
    picom
    sqlite3 imagemagick desktop-file-utils fonts-dejavu-core fonts-wqy-microhei fonts-symbola
    # input idle time and the X screen saver; private buses with fake services
    x11-xserver-utils dbus-daemon dbus-bin python3-dbus python3-gi
    # a real notification server for the limits' notices (tests/e2e/limits-notify.sh)
    dunst
    # counting the GUI thread's system calls (bench/measure/presence-syscalls.sh)
    strace
    clang-format-14
    # the GNOME Shell backend: a headless Shell with Wayland clients (node,
    # below, checks the extension's module form)
    gnome-shell libglib2.0-bin
    # Wayland: real compositors and clients for the tests
    sway foot weston wtype xwayland grim kwin-wayland
    # the dashboard's executable test
    curl
    # ss, to find a free port below 1024 for the file-capability case
    iproute2
    # the dashboard's browser test (tests/browser)
    chromium
    # two computers kept in step for the devices test (tests/e2e/devices-sync.sh)
    syncthing
)
if ((tests)); then
    packages+=("${test_packages[@]}")
    # Node.js and npm for the browser test's driver; a Node.js from
    # elsewhere that brings its own npm is kept.
    if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
        packages+=(nodejs npm)
    fi
fi

if [ -n "${CHRONVEL_SETUP_DRY_RUN:-}" ]; then
    echo "${packages[*]}"
    exit 0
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

build_dir=${CHRONVEL_BUILD_DIR:-build}
if ((tests)); then
    # playwright-core at the version the lock file pins; it drives Debian's
    # chromium and downloads no browser of its own.
    (cd tests/browser && npm ci --no-audit --no-fund --loglevel=error)
    cmake -S . -B "$build_dir" -G Ninja -DCHRONVEL_WERROR=ON -DCMAKE_INSTALL_PREFIX=/usr \
        -DCHRONVEL_BUILD_TESTS=ON -DCHRONVEL_BUILD_BENCH=ON "$@" >/dev/null
    cmake --build "$build_dir"
elif grep -qs "CHRONVEL_BUILD_TESTS:BOOL=ON" "$build_dir/CMakeCache.txt"; then
    # A tree the tests were built in keeps them; only the programs are built.
    cmake -S . -B "$build_dir" "$@" >/dev/null
    cmake --build "$build_dir" --target chronvel chronvel-dashboard
else
    cmake -S . -B "$build_dir" -G Ninja -DCHRONVEL_WERROR=ON -DCMAKE_INSTALL_PREFIX=/usr \
        -DCHRONVEL_BUILD_TESTS=OFF -DCHRONVEL_BUILD_BENCH=OFF -DCHRONVEL_BUILD_TOOLS=OFF "$@" >/dev/null
    cmake --build "$build_dir"
fi
