#!/usr/bin/env bash
# Takes docs/screenshots/lumo-controls.png: the gallery of the standard controls on an X
# server of its own, with the pointer resting on the first picture button of the hint
# bubble row, so its bubble shows. With xdotool the real pointer is put there (else the
# pointer the X server starts with, in the middle of the screen, takes the hover away).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
out=$root/docs/screenshots/lumo-controls.png
mkdir -p "$(dirname "$out")"
# The gallery is 1400 x 940, centred on a 1600 x 1100 screen: its client area starts at (100, 80).
xvfb-run -a -s "-screen 0 1600x1100x24" bash -c "
  SDL_VIDEODRIVER=x11 '$build/program/lumo_demo' --gallery --close-after 4000 --hover 139,407 &
  demo=\$!
  sleep 2
  if command -v xdotool >/dev/null; then xdotool mousemove 239 487; fi
  sleep 1.2
  '$build/tools/lumo_xshot' '$out' 100 80 1400 940
  wait \$demo"
echo "$out"
