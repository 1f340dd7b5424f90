#!/usr/bin/env bash
# Takes docs/screenshots/lumo-device-controls.png: the gallery of the device controls (key
# function picker, profile list with a rename open, macro-event list, device list, battery
# gauges, upgrade and download buttons) on an X server of its own.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
out=$root/docs/screenshots/lumo-device-controls.png
mkdir -p "$(dirname "$out")"
xvfb-run -a -s "-screen 0 1280x800x24" env SDL_VIDEODRIVER=x11 "$build/program/lumo_demo" --devices --close-after 2500 --shot "$out"
echo "$out"
