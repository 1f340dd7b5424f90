# Sourced by the picture scripts of this folder: sets build (the script's argument, else build/,
# made absolute), out (docs/screenshots) and work (a scratch folder removed on exit), and gives
#
#   screenshot_session <language id> <home> <steps> [<device>]
#
# which runs the program as a fresh user of that language in <home>, on an X server of its own
# (1280 x 720, so the window fills the screen from (0, 0)), against the simulated keyboard
# (KEYSTEAD_DEVICE=<device>, "simulated" unless given), and the bash <steps> beside it. The
# steps see $b (the program folder), $shot (the screen grabber), $out, $pid (the program) and:
#   wait_for <prefix> [n]        until the UI log holds (n) lines starting so
#   click <x> <y>                a left click posted to the main window
#   click_until <x> <y> <prefix> clicks until the UI log holds one more such line (the window takes no
#                                input while the worker runs a task)
#   xclick <x> <y> [button]      a click of the X server's own pointer (menus and dialogs are
#                                windows of their own)
#   take <name> [x y w h]        docs/screenshots/<name>.png of the screen (or of that part),
#                                with the pointer in the corner, once the window has had time
#                                to finish its animations
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
out=$root/docs/screenshots
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A sanitizer build reports the leaks of a program ended by its exit request; they are not news.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}

# A session that fails (the program did not come up, a click was not taken) runs once more in a
# fresh home before the script gives up.
screenshot_session() {
  run_session "$@" || { echo "screenshots: once more" >&2; rm -rf "$2"; run_session "$@"; }
}

run_session() {
  local lang=$1 home=$2 steps=$3 device=${4:-simulated}
  mkdir -p "$home/config/Keystead" "$home/runtime"
  chmod 700 "$home/runtime"
  printf 'LCID=%s\nexit_mode=2\n' "$lang" > "$home/config/Keystead/settings.ini"
  HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home/runtime \
  KEYSTEAD_DEVICE_CONTROL=$home/runtime/kbd.sock KEYSTEAD_FILTER_CONTROL=$home/runtime/filter.sock \
  KEYSTEAD_UI_LOG=$home/ui.log KEYSTEAD_DEVICE=$device SHOT_BUILD=$build SHOT_OUT=$out SHOT_HOME=$home \
  xvfb-run -a -s "-screen 0 1280x720x24 +extension Composite" bash -c '
    set -e
    b=$SHOT_BUILD/program shot=$SHOT_BUILD/tools/lumo_xshot out=$SHOT_OUT
    count() { cat "$KEYSTEAD_UI_LOG" 2>/dev/null | grep -c "^$1" || true; }
    wait_for() { for _ in $(seq 600); do [ "$(count "$1")" -ge "${2:-1}" ] && return 0; sleep 0.1; done
                 echo "screenshots: no \"$1\" in the UI log, which ends:" >&2; tail -5 "$KEYSTEAD_UI_LOG" >&2
                 echo "and the program said:" >&2; tail -20 "$SHOT_HOME/program.log" >&2; return 1; }
    send() { "$b/keystead-send" --send "$@" >/dev/null; }
    click() { local at=$(( ($2 << 16) | $1 )); send 512 0 $at; send 513 1 $at; send 514 0 $at; }
    click_until() { local n=$(count "$3"); for _ in $(seq 100); do click $1 $2; sleep 0.4; [ "$(count "$3")" -gt $n ] && return 0; done
                    echo "screenshots: no new \"$3\" after clicks at $1,$2" >&2; return 1; }
    xclick() { xdotool mousemove $1 $2 sleep 0.2 click ${3:-1}; }
    take() { xdotool mousemove 1279 719; sleep 1.5; "$shot" "$out/$1.png" "${@:2}"; echo "$out/$1.png"; }
    # A compositing manager shows the prompts translucent where their frames are rounded.
    xcompmgr >/dev/null 2>&1 &
    compositor=$!
    sleep 1                                # it owns the desktop before the program looks
    SDL_VIDEODRIVER=x11 "$b/keystead" >"$SHOT_HOME/program.log" 2>&1 &
    pid=$!
    trap "kill -9 $pid $compositor 2>/dev/null || true" EXIT   # a failed step leaves no program behind
    xdotool mousemove 1279 719             # the pointer out of the way of every hover face
    wait_for "tab 1"                       # the simulated keyboard is connected
    wait_for "ready"                       # and the pages it reloaded take input
    '"$steps"'
    send WM_USER+667 0 610                 # the exit request
    wait $pid'
}
