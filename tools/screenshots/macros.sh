#!/usr/bin/env bash
# Takes docs/screenshots/macros-en.png and macros-zh.png: the running program's
# macro page with a macro recorded from the simulated keyboard, on an X server of its own.
# Usage: tools/screenshots/macros.sh [build folder]
source "$(dirname "$0")/session.sh"

shoot() { # <language id> <file name>
  screenshot_session "$1" "$work/$2" '
    key() { "$b/keystead-simkbd" $1 $2 >/dev/null; sleep $3; }
    click_until 40 262 "tab 2"             # the macro tab
    click 153 618; sleep 0.5               # two new macros, the second selected
    click 153 618; sleep 0.5
    click_until 1090 580 "macro recording"
    # Shift+H, I, Enter, typed with pauses.
    key press 225 0.15; key press 11 0.08; key release 11 0.07; key release 225 0.2
    key press 12 0.09; key release 12 0.6; key press 40 0.07; key release 40 0
    click_until 1090 580 "macro recorded"
    take '"$2"
}
shoot 1033 macros-en
shoot 2052 macros-zh
