#!/usr/bin/env bash
# Takes every picture of docs/screenshots/ from the program under Xvfb, each set on X servers
# of its own, and packs the PNG files small (optipng, when installed).
# Usage: tools/screenshots/take.sh [build folder] [set ...]
# Sets (one script of this folder each; all of them without a name):
#   shell      home page, device list with each model, settings page and its prompts
#   update     settings page with a newer version offered (a web server of its own)
#   keys       key page, key menu, custom key dialog
#   macros     macro page with a recorded macro
#   lighting   lighting modes, per-key colours, screen colours
#   music      music lighting with a chord played on a sound server of its own
#   keyboards  each model's keyboard picture
#   lumo       the UI library's demo dialog and galleries
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
shift $(( $# > 0 ? 1 : 0 ))
sets=("$@")
[ ${#sets[@]} -gt 0 ] || sets=(shell update keys macros lighting music keyboards lumo)
stamp=$(mktemp)
trap 'rm -f "$stamp"' EXIT
for set in "${sets[@]}"; do
  [ -f "$here/$set.sh" ] || { echo "take.sh: no picture set \"$set\"" >&2; exit 2; }
  echo "== $set"
  bash "$here/$set.sh" "$build"
done
if command -v optipng >/dev/null; then
  find "$root/docs/screenshots" -name '*.png' -newer "$stamp" -exec optipng -quiet -o2 {} +
fi
