#!/usr/bin/env bash
# install_package.sh BUILD_DIR VERSION: builds the .deb, unpacks it into a scratch root and
# checks what a user relies on: the launcher, the program folder, desktop integration, the
# udev rules, and that the installed program answers and starts from its own folder.
set -euo pipefail
build=$1
version=$2
work=$(mktemp -d)
program_pid=
cleanup() {
    [ -z "$program_pid" ] || kill "$program_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/out/keystead_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2 libcairo2 libhidapi-hidraw0 libsqlite3 libcurl4; do
    [[ $depends == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
done

root=$work/root
dpkg-deb -x "$deb" "$root"
usr=$root/usr
[ "$(readlink "$usr/bin/keystead")" = ../lib/keystead/keystead ] || fail "launcher link"
[ "$(readlink "$usr/bin/keystead-ctl")" = ../lib/keystead/keystead-ctl ] || fail "keystead-ctl link"
for f in keystead keystead-send keystead-ctl liblumo.so config.xml layouts/k2pro_ansi.xml language/1033.lan \
         language/2052.lan driver/keystead-driver.sh skins/theme1; do
    [ -e "$usr/lib/keystead/$f" ] || fail "program folder lacks $f"
done
for f in share/applications/org.keystead.Keystead.desktop share/metainfo/org.keystead.Keystead.metainfo.xml \
         share/icons/hicolor/scalable/apps/org.keystead.Keystead.svg share/icons/hicolor/48x48/apps/org.keystead.Keystead.png \
         share/doc/keystead/copyright share/man/man1/keystead.1.gz lib/modules-load.d/keystead-uinput.conf \
         share/man/man1/keystead-ctl.1.gz share/dbus-1/interfaces/org.keystead.Keystead1.xml \
         share/bash-completion/completions/keystead-ctl; do
    [ -s "$usr/$f" ] || fail "missing $f"
done
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$usr/share/metainfo/org.keystead.Keystead.metainfo.xml" >/dev/null || fail "AppStream metadata"
fi
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$usr/share/applications/org.keystead.Keystead.desktop" || fail "desktop entry"
fi
rules=$usr/lib/udev/rules.d/70-keystead.rules
grep -q 'KERNEL=="uinput".*uaccess' "$rules" || fail "rules: uinput"
grep -q 'SUBSYSTEM=="hidraw", KERNELS=="0003:1209:4B01\.\*", TAG+="uaccess"' "$rules" || fail "rules: keyboard 1209:4B01"
grep -q '@VID@' "$rules" && fail "rules: template left unfilled"

# The installed program, started through its launcher.
[ "$("$usr/bin/keystead" --version)" = "Keystead $version" ] || fail "--version"
"$usr/bin/keystead" --help | grep -q '^Usage: keystead' || fail "--help"

# Without a running program the command line says so in one line, with its own exit code.
"$usr/bin/keystead-ctl" --help | grep -q '^usage: keystead-ctl' || fail "keystead-ctl --help"
ctl_exit=0
DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent "$usr/bin/keystead-ctl" status 2>/dev/null || ctl_exit=$?
[ "$ctl_exit" = 3 ] || fail "keystead-ctl status without a program: exit $ctl_exit"

# A fresh user: the program starts from the installed folder and ends on the exit request.
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/run
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export KEYSTEAD_DEVICE=simulated KEYSTEAD_DEVICE_CONTROL=$work/run/keyboard.sock SDL_VIDEODRIVER=offscreen
"$usr/bin/keystead" &
program_pid=$!
delivered=
for _ in $(seq 1 600); do
    kill -0 "$program_pid" 2>/dev/null || fail "program ended before the exit request"
    if "$usr/lib/keystead/keystead-send" --send WM_USER+667 0 610 >/dev/null 2>&1; then
        delivered=1
        break
    fi
    sleep 0.1   # polling for the instance channel to appear, not a timing assumption
done
[ -n "$delivered" ] || fail "the installed program never answered on its instance channel"
status=0
wait "$program_pid" || status=$?
program_pid=
[ "$status" -eq 0 ] || fail "program exit status $status"
echo "package $(basename "$deb") installs and runs"
