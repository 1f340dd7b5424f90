#!/usr/bin/env bash
# The running program serves a lighting SDK client that nobody here wrote: the openrgb-sdk
# package from the npm registry (installed here, once, into the build folder). The client reads
# the keyboard, sets the breathing mode at its highest speed, drives every LED 200 times and two
# single LEDs, and drops the connection; then the simulated keyboard must hold the colours and the
# store the mode. Exit 77 (skipped) where the npm registry cannot be reached.
# Usage: run-client.sh <program folder> <npm folder>
set -uo pipefail
program=${1:?program folder}
npmdir=${2:?npm folder}
here=$(cd "$(dirname "$0")" && pwd)

if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "SKIP: node and npm are not installed"; exit 77
fi
if [ ! -d "$npmdir/node_modules/openrgb-sdk" ]; then
  mkdir -p "$npmdir"
  if ! timeout 180 npm install --silent --no-audit --no-fund --prefix "$npmdir" openrgb-sdk@0.6.0 >"$npmdir/install.log" 2>&1; then
    echo "SKIP: the npm registry could not be reached:"; tail -3 "$npmdir/install.log"; exit 77
  fi
fi

work=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; echo "--- UI log"; tail -20 "$work/ui.log" 2>/dev/null; echo "--- program"; tail -20 "$work/program.out"; exit 1; }

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/run
mkdir -p "$XDG_CONFIG_HOME/Keystead" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
printf 'LCID=1033\nsdk_server=1\nsdk_port=%s\n' "$port" >"$XDG_CONFIG_HOME/Keystead/settings.ini"

KEYSTEAD_DEVICE=simulated:201:0 KEYSTEAD_UI_LOG=$work/ui.log SDL_VIDEODRIVER=offscreen \
  "$program/keystead" >"$work/program.out" 2>&1 &
pid=$!
for _ in $(seq 600); do
  grep -q '^ready' "$work/ui.log" 2>/dev/null && break
  kill -0 "$pid" 2>/dev/null || fail "the program ended before it was ready"
  sleep 0.2
done
grep -q "^sdk server 127.0.0.1:$port" "$work/ui.log" || fail "the SDK server did not start on port $port"

out=$(timeout 240 node "$here/sdk-client.js" "$npmdir/node_modules" "$port" breathing 2>&1) || fail "client: $out"
echo "$out"
expect() { grep -qx "$1" <<<"$out" || fail "client said no '$1'"; }
expect "protocol: 4"
expect "name: Keystead K2 Pro"
expect "first_led: Key: Esc"
expect "active_after_mode: Breathing"
expect "active_after_leds: Direct"

# The keyboard holds the client's last picture as its per-key colours: Esc red, F1 green, the
# rest 0x123456 (4 bytes a key).
# The uploads follow the client at their own pace: wait for the last one.
for _ in $(seq 300); do
  state=$("$program/keystead-simkbd" state) || fail "no simulated keyboard"
  grep -q '^custom colours ff0000ff00ff00ff123456ff123456' <<<"$state" && break
  sleep 0.2
done
grep -q '^custom colours ff0000ff00ff00ff123456ff123456' <<<"$state" || fail "keyboard: $(grep custom <<<"$state" | cut -c1-80)"
grep -q '^lighting mode 128 ' <<<"$state" || fail "keyboard mode: $(grep '^lighting' <<<"$state")"
# The breathing mode was stored as the page stores it, at the speed the client asked for.
db=$(ls "$XDG_DATA_HOME"/*/db/*_data_v1.db | head -1)
speed=$(sqlite3 "$db" "select speed from t_light_data where profile=1 and mode=2")
[ "$speed" = 4 ] || fail "stored breathing speed '$speed'"
# The client left without a word: the program runs on and takes the next one.
kill -0 "$pid" 2>/dev/null || fail "the program ended with the client"
node -e "
const { Client } = require('$npmdir/node_modules/openrgb-sdk');
(async () => { const c = new Client('again', $port, '127.0.0.1'); await c.connect(5000);
  const n = await c.getControllerCount(); c.disconnect(); process.exit(n === 1 ? 0 : 1); })().catch(() => process.exit(1));
" || fail "a second client was not served"
echo "sdk client: 1 passed, 0 failed"
