#!/usr/bin/env bash
# Takes docs/screenshots/keyboard-201.png and keyboard-101.png: each shipped model's keyboard
# picture as the program fills it from the layout file, with per-key colours and with a frame
# selection under way, shown on an X server of its own.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
mkdir -p "$root/docs/screenshots"
for type in 201 101; do
  out=$root/docs/screenshots/keyboard-$type.png
  xvfb-run -a -s "-screen 0 1280x1024x24" env SDL_VIDEODRIVER=x11 "$build/program/keystead_kbdshot" "$type" "$out"
  echo "$out"
done
