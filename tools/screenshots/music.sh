#!/usr/bin/env bash
# The lighting page of the running program in music mode while a chord of tones plays on a
# PulseAudio server of its own (null sink): music.png, the K1 (picked in the device list), which
# takes the colour stream, its picture lit through the analyser; music-program.png, the default
# model, which animates the music itself and gets the loudness (its picture shows the level
# colour). Usage: tools/screenshots/music.sh [build folder]
source "$(dirname "$0")/session.sh"

pids=()
stop_sound() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; rm -rf "$work"; }
trap stop_sound EXIT
export PULSE_SERVER=unix:$work/native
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

screenshot_session 1033 "$work/k1" '
  click_until 40 100 "tab 0"
  click 645 337                            # the K1 in the device list
  wait_for "model 101"
  wait_for "tab 1" 2
  click_until 40 343 "tab 3"
  click 150 675                            # music, the eleventh mode of the list
  take music' simulated:101:0
screenshot_session 1033 "$work/k2" '
  click_until 40 343 "tab 3"
  click 150 675
  take music-program'
