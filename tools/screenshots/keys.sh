#!/usr/bin/env bash
# The key page of the running program with a few keys assigned through the picker (a media
# key, a volume key, a key), one disabled through its menu and a system shortcut chosen in the
# custom key dialog: keys-*, key-menu-* (the key menu) and custom-key-* (the dialog; -launch-,
# -web-, -text- and -profile- in those modes), in English and in Chinese. The points are those of the K2 Pro's
# picture in the 1280 x 720 window.
# Usage: tools/screenshots/keys.sh [build folder]
source "$(dirname "$0")/session.sh"

shoot() { # <language id> <suffix>
  screenshot_session "$1" "$work/$2" '
    s='"$2"'
    assign() { click $1 $2; sleep 0.3; click $3 $4; sleep 0.5; } # a key, then a function of the picker
    assign 185 163 592 492                 # Esc: play/pause
    assign 277 163 842 492                 # F1: volume up
    assign 200 320 388 530                 # Caps Lock: Esc
    xclick 248 415 3; sleep 1              # the left Windows key: its menu
    take key-menu-$s 248 415 200 292
    xclick 300 683                         # disable key, the last item
    sleep 0.5
    xclick 300 275 3; sleep 1              # W: its menu, then the system shortcut
    xclick 350 368
    wait_for "prompt CustomKeyDlg"
    take custom-key-$s 310 180 660 360
    xclick 640 500                         # confirmed: select all
    sleep 0.5
    xclick 822 163 3; sleep 1              # F12: launch a program, its path typed
    xclick 870 291
    wait_for "prompt CustomKeyDlg" 2
    xclick 700 394; xdotool type --delay 30 "/usr/bin/gnome-calculator"
    take custom-key-launch-$s 310 180 660 360
    xclick 945 203                         # closed
    sleep 0.5
    xclick 822 163 3; sleep 1              # F12: open a web page
    xclick 870 326
    wait_for "prompt CustomKeyDlg" 3
    xclick 700 394; xdotool type --delay 30 "www.example.com"
    take custom-key-web-$s 310 180 660 360
    xclick 945 203
    sleep 0.5
    xclick 822 163 3; sleep 1              # F12: type a text
    xclick 870 361
    wait_for "prompt CustomKeyDlg" 4
    xclick 700 394; xdotool type --delay 30 "Good game, well played!"
    take custom-key-text-$s 310 180 660 360
    xclick 945 203
    sleep 0.5
    xclick 822 163 3; sleep 1              # F12: switch to another profile
    xclick 870 396
    wait_for "prompt CustomKeyDlg" 5
    take custom-key-profile-$s 310 180 660 360
    xclick 945 203
    sleep 0.5
    click 200 320                          # Caps Lock selected
    take keys-$s'
}
shoot 1033 en
shoot 2052 zh
