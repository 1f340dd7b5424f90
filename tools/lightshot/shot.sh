#!/usr/bin/env bash
# Takes docs/screenshots/lighting.png (a wave previewed on the picture) and custom-lighting.png
# (per-key colours being painted), each on an X server of its own.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
lang=${2:-1033}
mkdir -p "$root/docs/screenshots"
for what in lighting custom-lighting; do
  out=$root/docs/screenshots/$what.png
  xvfb-run -a -s "-screen 0 1280x1024x24" env SDL_VIDEODRIVER=x11 \
    "$build/program/keystead_lightshot" "$what" 201 "$lang" "$out"
  echo "$out"
done
