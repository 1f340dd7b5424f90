#!/usr/bin/env bash
# The UI library's demo windows (build/program/lumo_demo), each on an X server of its own:
#   lumo-demo.png: the skinned demo dialog with the pointer on the close button (its tooltip
#     up) and an upload under way; with xcompmgr running, translucent where its frame is;
#   lumo-controls.png: the gallery of the standard controls, the pointer resting on the first
#     picture button of the hint bubble row, so its bubble shows;
#   lumo-device-controls.png: the gallery of the device controls.
# The real pointer is moved with xdotool: else the pointer the X server starts with, in the
# middle of the screen, takes the hover away. Usage: tools/screenshots/lumo.sh [build folder]
source "$(dirname "$0")/session.sh"
demo=$build/program/lumo_demo
shot=$build/tools/lumo_xshot

# The dialog is 580 x 340 at (40, 30) of a 640 x 400 screen.
xvfb-run -a -s "-screen 0 640x400x24 +extension Composite" bash -c "
  if command -v xcompmgr >/dev/null; then xcompmgr & sleep 1; fi
  SDL_VIDEODRIVER=x11 '$demo' --close-after 3500 --hover 495,23 &
  demo=\$!
  sleep 1
  xdotool mousemove 555 73
  sleep 1.5
  '$shot' '$out/lumo-demo.png' 40 30 580 340
  wait \$demo"
echo "$out/lumo-demo.png"

# The gallery is 1400 x 940, centred on a 1600 x 1100 screen: its client area starts at (100, 80).
xvfb-run -a -s "-screen 0 1600x1100x24" bash -c "
  SDL_VIDEODRIVER=x11 '$demo' --gallery --close-after 4000 --hover 139,407 &
  demo=\$!
  sleep 2
  xdotool mousemove 239 487
  sleep 1.2
  '$shot' '$out/lumo-controls.png' 100 80 1400 940
  wait \$demo"
echo "$out/lumo-controls.png"

xvfb-run -a -s "-screen 0 1280x800x24" env SDL_VIDEODRIVER=x11 \
  "$demo" --devices --close-after 2500 --shot "$out/lumo-device-controls.png"
echo "$out/lumo-device-controls.png"
