#!/usr/bin/env bash
# keyboard-201.png and keyboard-101.png: each shipped model's keyboard picture as the program
# fills it from the layout file, with per-key colours and a frame selection under way
# (keystead_kbdshot). Usage: tools/screenshots/keyboards.sh [build folder]
source "$(dirname "$0")/session.sh"

for type in 201 101; do
  xvfb-run -a -s "-screen 0 1280x1024x24" env SDL_VIDEODRIVER=x11 \
    "$build/program/keystead_kbdshot" "$type" "$out/keyboard-$type.png"
  echo "$out/keyboard-$type.png"
done
