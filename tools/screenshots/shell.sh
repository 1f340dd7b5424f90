#!/usr/bin/env bash
# Takes the main window's screenshots into docs/screenshots/: the home page, the settings page
# and a prompt (the restore question), in English and in Chinese, on an X server of its own
# with the simulated keyboard. Usage: tools/screenshots/shell.sh [build folder]
source "$(dirname "$0")/session.sh" # sets build, out and work

shoot() { # <language id> <suffix>
  local suffix=$2
  screenshot_session "$build" "$1" "$work/$suffix" '
    "$b/keystead-simkbd" unplug >/dev/null  # the home page, as without a keyboard
    wait_for "status 61"; sleep 1
    "$shot" "$out/home-'"$suffix"'.png"
    "$b/keystead-simkbd" plug 0 >/dev/null
    wait_for "status 60"
    for _ in $(seq 50); do click 40 640; sleep 0.3; grep -q "^tab 4" "$KEYSTEAD_UI_LOG" && break; done
    sleep 1
    "$shot" "$out/settings-'"$suffix"'.png"
    click 200 379                          # restore defaults: the question
    wait_for "prompt MessageBox"; sleep 1
    "$shot" "$out/prompt-'"$suffix"'.png"'
}
shoot 1033 en
shoot 2052 zh
ls "$out"/home-*.png "$out"/settings-*.png "$out"/prompt-*.png
