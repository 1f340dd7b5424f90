#!/usr/bin/env bash
# The lighting page of the running program: the wave previewed on the keyboard picture
# (lighting-*, also in Portuguese), the static colour with the colour wheel (lighting-static-en),
# the colour zones (lighting-zones-en) and per-key colours painted row by row
# (custom-lighting-*) on the K2 Pro; the screen colours on the K1, picked in the device list
# (screen-lighting-en). The points are those of the page in the 1280 x 720 window (the mode
# list's rows 22 pixels apart from y 455; the default colours 34 pixels apart from x 855).
# Usage: tools/screenshots/lighting.sh [build folder]
source "$(dirname "$0")/session.sh"

modes='
  mode() { click 150 $(( 455 + 22 * $1 )); sleep 0.5; } # 0 wave, 3 static, 8 zones, 9 custom, 11 screen
  # A frame dragged with the right button paints every key it touches.
  frame() { local from=$(( ($2 << 16) | $1 )) to=$(( ($4 << 16) | $3 ))
            send 512 0 $from; send 516 2 $from; send 512 2 $to; send 517 0 $to; sleep 0.4; }
  colour() { click $(( 855 + 34 * $1 )) 622; sleep 0.3; } # 1 red, 2 green, 3 blue, 4 yellow, 5 magenta, 6 cyan, 7 white
  paint() {
    colour 5; frame 165 105 1195 135     # function row
    colour 1; frame 165 175 1195 200     # number row
    colour 4; frame 165 221 1195 246
    colour 2; frame 165 267 1195 292
    colour 6; frame 165 313 1195 338
    colour 3; frame 165 359 1195 384     # bottom row
    colour 7; click 930 325              # up arrow
  }
  click_until 40 343 "tab 3"'

shoot() { # <language id> <suffix> <steps>
  screenshot_session "$1" "$work/$2" "$modes
    s=$2
    $3"
}
shoot 1033 en '
  mode 0; take lighting-$s
  mode 3; take lighting-static-$s
  mode 8; take lighting-zones-$s
  mode 9; paint; take custom-lighting-$s'
shoot 2052 zh '
  mode 0; take lighting-$s
  mode 9; paint; take custom-lighting-$s'
shoot 1046 pt '
  mode 0; take lighting-$s'
screenshot_session 1033 "$work/k1" "$modes"'
  click_until 40 100 "tab 0"
  click 645 337                            # the K1 in the device list
  wait_for "model 101"
  wait_for "tab 1" 2
  click_until 40 343 "tab 3"
  mode 11; take screen-lighting-en' simulated:101:0
