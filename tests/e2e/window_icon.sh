#!/bin/bash
# The main window carries the icon of res/: 32 x 32, its round picture
# opaque in the middle and transparent in the corners.
. "$(dirname "$0")/lib.sh"

startXvfb 1024 768
openViewer

# 32c gives the cardinals as numbers: width, height, then one ARGB value a pixel.
read -r -a icon <<<"$(xprop -id "$MAIN_WIN" -notype -format _NET_WM_ICON 32c _NET_WM_ICON |
    sed -n 's/^_NET_WM_ICON = //p' | tr -d ',')"
[ "${#icon[@]}" -ge 2 ] || fail "the window has no _NET_WM_ICON"
[ "${icon[0]}x${icon[1]}" = 32x32 ] || fail "the icon is ${icon[0]}x${icon[1]}, expected 32x32"
[ "${#icon[@]}" -eq $((2 + 32 * 32)) ] || fail "the icon holds $((${#icon[@]} - 2)) pixels"

alpha() { echo $(((icon[2 + $2 * 32 + $1] >> 24) & 255)); }
for corner in "0 0" "31 0" "0 31" "31 31"; do
    # shellcheck disable=SC2086
    [ "$(alpha $corner)" -eq 0 ] || fail "icon pixel $corner is not transparent"
done
[ "$(alpha 16 16)" -eq 255 ] || fail "icon pixel 16 16 is not opaque"
pass "the window shows the 32x32 icon"
