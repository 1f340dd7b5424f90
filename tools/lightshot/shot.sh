#!/usr/bin/env bash
# Takes docs/screenshots/lighting.png (the wave previewed on the keyboard picture) and
# custom-lighting.png (per-key colours painted row by row) from the running program on the
# simulated keyboard, on an X server of its own. Usage: tools/lightshot/shot.sh [build folder]
# The points clicked are those of the page in the 1280x720 window with the K2 Pro's layout
# (the list's rows 22 pixels apart from y 444; the default colours 34 pixels apart from x 841).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
out=$root/docs/screenshots
mkdir -p "$out"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/config/Keystead" "$home/runtime"
chmod 700 "$home/runtime"
printf 'LCID=1033\nexit_mode=2\n' > "$home/config/Keystead/settings.ini"
XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home/runtime \
KEYSTEAD_DEVICE_CONTROL=$home/runtime/kbd.sock KEYSTEAD_FILTER_CONTROL=$home/runtime/filter.sock \
KEYSTEAD_UI_LOG=$home/ui.log DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent \
xvfb-run -a -s "-screen 0 1280x720x24" bash -c '
  set -e
  b='"'$build'"'/program
  shot() { sleep 1.5; '"'$build'"'/tools/lumo_xshot "$1"; }
  wait_for() { for _ in $(seq 300); do grep -q "^$1" "$KEYSTEAD_UI_LOG" 2>/dev/null && return 0; sleep 0.1; done; return 1; }
  send() { "$b/keystead-send" --send "$@" >/dev/null; }
  click() { local at=$(( ($2 << 16) | $1 )); send 512 0 $at; send 513 1 $at; send 514 0 $at; sleep 0.4; }
  # A frame dragged with the right button paints every key it touches.
  frame() { local from=$(( ($2 << 16) | $1 )) to=$(( ($4 << 16) | $3 ));
    send 512 0 $from; send 516 2 $from; send 512 2 $to; send 517 0 $to; sleep 0.4; }
  colour() { click $(( 855 + 34 * $1 )) 622; } # default colours: 1 red, 2 green, 3 blue, 4 yellow, 5 magenta, 6 cyan, 7 white
  SDL_VIDEODRIVER=x11 KEYSTEAD_DEVICE=simulated "$b/keystead" >/dev/null 2>&1 &
  pid=$!
  wait_for "status 60"
  for _ in $(seq 50); do click 40 343; grep -q "^tab 3" "$KEYSTEAD_UI_LOG" && break; done
  click 150 455                                   # wave
  shot '"'$out'"'/lighting.png
  click 150 653                                   # custom
  sleep 1
  colour 5; frame 165 105 1195 135               # function row
  colour 1; frame 165 175 1195 200               # number row
  colour 4; frame 165 221 1195 246
  colour 2; frame 165 267 1195 292
  colour 6; frame 165 313 1195 338
  colour 3; frame 165 359 1195 384               # bottom row
  colour 7; click 930 325                         # up arrow
  shot '"'$out'"'/custom-lighting.png
  send WM_USER+667 0 610
  wait $pid'
ls "$out"/lighting.png "$out"/custom-lighting.png
