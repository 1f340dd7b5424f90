#!/usr/bin/env bash
# keyboard-attached.sh <config.xml>: exit 0 when a HID device with a vendor and product id that
# the product configuration lists is attached (any /sys/class/hidraw node), 1 otherwise.
set -uo pipefail
config=${1:?usage: keyboard-attached.sh <config.xml>}
ids=$(grep -o 'vid="[0-9A-Fa-fx]*"[^>]*pid="[0-9A-Fa-fx]*"' "$config" 2>/dev/null |
  sed -E 's/vid="(0x)?([0-9A-Fa-f]+)".*pid="(0x)?([0-9A-Fa-f]+)"/\2:\4/' | tr 'a-f' 'A-F' | sort -u)
[ -n "$ids" ] || exit 1
for uevent in /sys/class/hidraw/*/device/uevent; do
  [ -r "$uevent" ] || continue
  # HID_ID=0003:00001209:00004B01 (bus:vendor:product)
  id=$(sed -n 's/^HID_ID=[0-9A-Fa-f]*:0*\([0-9A-Fa-f]*\):0*\([0-9A-Fa-f]*\)$/\1:\2/p' "$uevent" | tr 'a-f' 'A-F')
  for want in $ids; do
    [ "$id" = "$(echo "$want" | sed 's/^0*//; s/:0*/:/')" ] && exit 0
  done
done
exit 1
