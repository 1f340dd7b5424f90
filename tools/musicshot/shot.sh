#!/usr/bin/env bash
# Takes docs/screenshots/music.png: a keyboard picture in music mode, lit by a chord of tones
# through the music analyser, on an X server of its own.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
mkdir -p "$root/docs/screenshots"
out=$root/docs/screenshots/music.png
xvfb-run -a -s "-screen 0 1280x1024x24" env SDL_VIDEODRIVER=x11 "$build/program/keystead_musicshot" 101 "$out"
echo "$out"
