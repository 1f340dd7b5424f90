# Sourced by the screenshot scripts: the build folder (the script's argument, else build/), the
# output folder and a scratch folder. screenshot_session <build folder> <language id> <home> <steps>
# runs the program on the simulated keyboard as a fresh user of that language, on an X server of
# its own, and the bash <steps> beside it. The steps see $b (the program folder), $shot (the
# window grabber), $out (docs/screenshots), $pid (the program) and these helpers:
#   wait_for <prefix>           until the UI log holds a line starting so
#   click <x> <y>               a left click posted to the window
#   click_until <x> <y> <prefix> clicks until the line appears (the window takes no input while
#                               the worker runs a task)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-$root/build} # the script's first argument
out=$root/docs/screenshots
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

screenshot_session() {
  local build=$1 lang=$2 home=$3 steps=$4
  mkdir -p "$home/config/Keystead" "$home/runtime"
  chmod 700 "$home/runtime"
  printf 'LCID=%s\nexit_mode=2\n' "$lang" > "$home/config/Keystead/settings.ini"
  XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home/runtime \
  KEYSTEAD_DEVICE_CONTROL=$home/runtime/kbd.sock KEYSTEAD_FILTER_CONTROL=$home/runtime/filter.sock \
  KEYSTEAD_UI_LOG=$home/ui.log SHOT_BUILD=$build SHOT_OUT=$out \
  xvfb-run -a -s "-screen 0 1280x720x24" bash -c '
    set -e
    b=$SHOT_BUILD/program shot=$SHOT_BUILD/tools/lumo_xshot out=$SHOT_OUT
    wait_for() { for _ in $(seq 300); do grep -q "^$1" "$KEYSTEAD_UI_LOG" 2>/dev/null && return 0; sleep 0.1; done; return 1; }
    click() { local at=$(( ($2 << 16) | $1 )); "$b/keystead-send" --send 512 0 $at; "$b/keystead-send" --send 513 1 $at; "$b/keystead-send" --send 514 0 $at; }
    click_until() { for _ in $(seq 50); do click $1 $2; sleep 0.4; grep -q "^$3" "$KEYSTEAD_UI_LOG" && return 0; done; return 1; }
    SDL_VIDEODRIVER=x11 KEYSTEAD_DEVICE=simulated "$b/keystead" >/dev/null 2>&1 &
    pid=$!
    wait_for "tab 1"                       # the simulated keyboard is connected
    '"$steps"'
    "$b/keystead-send" --send WM_USER+667 0 610 >/dev/null  # the exit request
    wait $pid'
}
