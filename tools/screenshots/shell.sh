#!/usr/bin/env bash
# The main window's own pictures, in English and in Chinese: the home page without a keyboard
# (home-*), the device list with each simulated model connected (devices-*), the settings page
# (settings-*) and its prompts: the restore question (prompt-*), the software and firmware
# update answers (update-*, firmware-*), and the close behaviour question (close-*).
# Usage: tools/screenshots/shell.sh [build folder]
source "$(dirname "$0")/session.sh"

shoot() { # <language id> <suffix>
  local suffix=$2
  screenshot_session "$1" "$work/$suffix" '
    s='"$suffix"'
    click_until 40 100 "tab 0"             # the home page: the connected model in the list
    take devices-k2pro-$s 395 270 500 100   # the status and the list
    "$b/keystead-simkbd" unplug >/dev/null  # the home page, as without a keyboard
    wait_for "status 61"
    take home-$s
    "$b/keystead-simkbd" plug 0 >/dev/null
    wait_for "status 60" 2                 # connected again
    click_until 40 640 "tab 4"
    take settings-$s
    click 200 379                          # restore defaults: the question
    wait_for "prompt MessageBox"
    take prompt-$s
    xclick 710 435                         # declined
    click 200 434                          # software update: the latest version already runs
    wait_for "prompt MessageBox" 2
    take update-$s 450 260 380 200
    xclick 640 435
    click 200 489                          # firmware update: the question
    wait_for "prompt MessageBox" 3
    take firmware-$s 450 260 380 200
    xclick 710 435
    sed -i "s/^exit_mode=.*/exit_mode=0/" "$XDG_CONFIG_HOME/Keystead/settings.ini"
    click 1235 35                          # closing before the behaviour was chosen
    wait_for "prompt CloseWindowTipDlg"
    take close-$s 460 260 360 200'
  screenshot_session "$1" "$work/$suffix-k1" '
    click_until 40 100 "tab 0"
    take devices-k1-'"$suffix"' 395 270 500 100' simulated:101:0
}
shoot 1033 en
shoot 2052 zh
