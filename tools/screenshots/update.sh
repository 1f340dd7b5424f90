#!/usr/bin/env bash
# The settings page when a newer software version is offered (update-available-*): a copy of the
# program folder whose product configuration points the update location at a web server of its
# own on this machine, which offers version 9.9.0 (and no archive, so the offer stays on the
# button's badge). Usage: tools/screenshots/update.sh [build folder]
source "$(dirname "$0")/session.sh"

pids=()
stop_server() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; rm -rf "$work"; }
trap stop_server EXIT
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
mkdir -p "$work/www/software" "$work/build"
echo 9.9.0 > "$work/www/software/version"
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$work/www" >/dev/null 2>&1 &
pids+=($!)
cp -a "$build/program" "$work/build/program"
ln -s "$build/tools" "$work/build/tools"
sed -i "s|<upgrade url=\"[^\"]*\"|<upgrade url=\"http://127.0.0.1:$port/software/\"|" "$work/build/program/config.xml"
build=$work/build

for lang in 1033:en 2052:zh; do
  screenshot_session "${lang%:*}" "$work/${lang#*:}" '
    click_until 40 640 "tab 4"
    sleep 3                                # the check and the refused download have ended
    take update-available-'"${lang#*:}"
done
