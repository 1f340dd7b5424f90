#!/usr/bin/env bash
# Takes docs/screenshots/keys.png and custom-key.png (English) and keys-zh.png (Chinese): the key
# page with a few keys assigned and the custom key dialog over it, each on an X server of its own.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
shots=$root/docs/screenshots
mkdir -p "$shots"
run() { ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s "-screen 0 1280x1024x24" env SDL_VIDEODRIVER=x11 "$build/program/keystead_keyshot" "$@"; }
run 1033 "$shots/keys.png" "$shots/custom-key.png"
run 2052 "$shots/keys-zh.png"
ls -l "$shots"/keys.png "$shots"/custom-key.png "$shots"/keys-zh.png
