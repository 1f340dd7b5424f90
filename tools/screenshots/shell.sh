#!/usr/bin/env bash
# Takes the main window's screenshots into docs/screenshots/: the home page, the settings page
# and a prompt (the restore question), in English and in Chinese, on an X server of its own
# with the simulated keyboard. Usage: tools/screenshots/shell.sh [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
out=$root/docs/screenshots
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

shoot() { # <language id> <suffix>
  local lang=$1 suffix=$2 home=$work/$2
  mkdir -p "$home/config/Keystead" "$home/runtime"
  chmod 700 "$home/runtime"
  printf 'LCID=%s\nexit_mode=2\n' "$lang" > "$home/config/Keystead/settings.ini"
  XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home/runtime \
  KEYSTEAD_DEVICE_CONTROL=$home/runtime/kbd.sock KEYSTEAD_FILTER_CONTROL=$home/runtime/filter.sock \
  KEYSTEAD_UI_LOG=$home/ui.log \
  xvfb-run -a -s "-screen 0 1280x720x24" bash -c '
    set -e
    b='"'$build'"'/program
    wait_for() { for _ in $(seq 300); do grep -q "^$1" "$KEYSTEAD_UI_LOG" 2>/dev/null && return 0; sleep 0.1; done; return 1; }
    click() { local at=$(( ($2 << 16) | $1 )); "$b/keystead-send" --send 512 0 $at; "$b/keystead-send" --send 513 1 $at; "$b/keystead-send" --send 514 0 $at; }
    SDL_VIDEODRIVER=x11 KEYSTEAD_DEVICE=simulated "$b/keystead" >/dev/null 2>&1 &
    pid=$!
    wait_for "tab 1"                       # the simulated keyboard is connected
    "$b/keystead-simkbd" unplug >/dev/null  # the home page, as without a keyboard
    wait_for "status 61"; sleep 1
    '"'$build'"'/tools/lumo_xshot '"'$out'"'/home-'"$suffix"'.png
    "$b/keystead-simkbd" plug 0 >/dev/null
    wait_for "status 60"
    for _ in $(seq 50); do click 40 424; sleep 0.3; grep -q "^tab 4" "$KEYSTEAD_UI_LOG" && break; done
    sleep 1
    '"'$build'"'/tools/lumo_xshot '"'$out'"'/settings-'"$suffix"'.png
    click 200 379                          # restore defaults: the question
    wait_for "prompt MessageBox"; sleep 1
    '"'$build'"'/tools/lumo_xshot '"'$out'"'/prompt-'"$suffix"'.png
    "$b/keystead-send" --send WM_USER+667 0 610 >/dev/null
    wait $pid'
}
shoot 1033 en
shoot 2052 zh
ls "$out"/home-*.png "$out"/settings-*.png "$out"/prompt-*.png
