#!/usr/bin/env bash
# A picture of the orb with its detail panel open, as the user sees it on a
# 1280 x 800 screen with a compositor (xcompmgr), the orb where it starts:
#   scripts/x11-fixture.sh -- tools/panel-shot.sh <path to orb-demo> <out.png> [crop]
# QT_SCALE_FACTOR and the other Qt variables pass through; crop is an
# ImageMagick geometry (WxH+X+Y) of the part to keep, the whole screen without.
set -euo pipefail
demo=$(realpath "$1")
out=$2
crop=${3:-}
xcompmgr >/dev/null 2>&1 &
compositor=$!
"$demo" --detail >/dev/null 2>&1 &
demo_pid=$!
trap 'kill $demo_pid $compositor 2>/dev/null || true' EXIT
sleep 3
if [ -n "$crop" ]; then
    import -window root -crop "$crop" +repage "$out"
else
    import -window root "$out"
fi
