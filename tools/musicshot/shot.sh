#!/usr/bin/env bash
# Takes, each on an X server of its own, with a chord of tones played on a PulseAudio server of
# its own (null sink):
#   docs/screenshots/music.png: a keyboard that takes the colour stream, its picture lit through
#   the analyser (build/program/keystead_musicshot);
#   docs/screenshots/music-program.png: the running program on its lighting page in music mode
#   with the simulated keyboard of the default model, which animates the music itself and gets
#   the loudness (its picture shows the level colour).
# Usage: tools/musicshot/shot.sh [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
out=$root/docs/screenshots/music-program.png
mkdir -p "$root/docs/screenshots"
work=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
mkdir -p "$work/config/Keystead" "$work/runtime"
chmod 700 "$work/runtime"
printf 'LCID=1033\nexit_mode=2\n' > "$work/config/Keystead/settings.ini"
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/runtime
export KEYSTEAD_UI_LOG=$work/ui.log PULSE_SERVER=unix:$work/native

pulseaudio --daemonize=no -n --use-pid-file=false --exit-idle-time=-1 \
  --load="module-native-protocol-unix auth-anonymous=1 socket=$work/native" \
  --load="module-null-sink sink_name=shot" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
python3 - "$work/chord.raw" <<'PY'
import math, struct, sys
with open(sys.argv[1], "wb") as f:
    for i in range(48000 * 60):
        v = sum(a * math.sin(2 * math.pi * hz * i / 48000) for hz, a in ((300, 0.25), (1500, 0.2), (4200, 0.15)))
        f.write(struct.pack("<ff", v, v))
PY
pacat --format=float32le --rate=48000 --channels=2 "$work/chord.raw" &
pids+=($!)

xvfb-run -a -s "-screen 0 1280x1024x24" env SDL_VIDEODRIVER=x11 \
  "$build/program/keystead_musicshot" 101 "$root/docs/screenshots/music.png"
echo "$root/docs/screenshots/music.png"
xvfb-run -a -s "-screen 0 1280x720x24" bash -c '
  set -e
  b='"'$build'"'/program
  wait_for() { for _ in $(seq 300); do grep -q "^$1" "$KEYSTEAD_UI_LOG" 2>/dev/null && return 0; sleep 0.1; done; return 1; }
  click() { local at=$(( ($2 << 16) | $1 )); "$b/keystead-send" --send 512 0 $at; "$b/keystead-send" --send 513 1 $at; "$b/keystead-send" --send 514 0 $at; }
  SDL_VIDEODRIVER=x11 KEYSTEAD_DEVICE=simulated:101:0 "$b/keystead" >/dev/null 2>&1 &
  pid=$!
  wait_for "tab 1"
  for _ in $(seq 50); do click 40 343; sleep 0.3; grep -q "^tab 3" "$KEYSTEAD_UI_LOG" && break; done
  click 140 675                            # the music effect, the eleventh of the list
  sleep 3
  '"'$build'"'/tools/lumo_xshot '"'$out'"'
  "$b/keystead-send" --send WM_USER+667 0 610 >/dev/null
  wait $pid'
echo "$out"
