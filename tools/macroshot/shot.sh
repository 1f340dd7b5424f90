#!/usr/bin/env bash
# Takes docs/screenshots/macros.png (English) and macros-zh.png (Chinese): the macro page with a
# recorded macro, shown on an X server of its own.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
mkdir -p "$root/docs/screenshots"
for pair in 1033:macros 2052:macros-zh; do
  out=$root/docs/screenshots/${pair#*:}.png
  xvfb-run -a -s "-screen 0 1280x1024x24" env SDL_VIDEODRIVER=x11 "$build/program/keystead_macroshot" "${pair%%:*}" "$out"
  echo "$out"
done
