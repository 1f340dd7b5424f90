#!/usr/bin/env bash
# Takes docs/screenshots/custom-key-<mode>.png (English) and custom-key-<mode>-zh.png (Chinese):
# the custom key dialog in its launch, web page, text and profile modes, each on an X server of
# its own. Usage: tools/keyshot/modes.sh [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
shots=$root/docs/screenshots
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$shots"
run() { ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s "-screen 0 1280x1024x24" env SDL_VIDEODRIVER=x11 "$build/program/keystead_keyshot" "$@"; }
for mode in 8:launch 9:web 10:text 11:profile; do
  run 1033 "$work/page.png" "$shots/custom-key-${mode#*:}.png" "${mode%%:*}"
  run 2052 "$work/page.png" "$shots/custom-key-${mode#*:}-zh.png" "${mode%%:*}"
done
ls -l "$shots"/custom-key-*.png
