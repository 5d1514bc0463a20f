#!/bin/bash
# The main window carries the icon of res/: a 32 x 32 image, its round
# picture opaque in the middle and transparent in the corners. (Under Wine a
# 16 x 16 image made from it comes with it.)
. "$(dirname "$0")/lib.sh"

startXvfb 1024 768
openViewer

# 32c gives the cardinals as numbers: for each image its width, its height,
# then one ARGB value a pixel.
read -r -a icon <<<"$(xprop -id "$MAIN_WIN" -notype -format _NET_WM_ICON 32c _NET_WM_ICON |
    sed -n 's/^_NET_WM_ICON = //p' | tr -d ',')"
[ "${#icon[@]}" -ge 2 ] || fail "the window has no _NET_WM_ICON"

# start: the index of the 32 x 32 image's first pixel.
start="" sizes="" i=0
while [ $((i + 1)) -lt "${#icon[@]}" ]; do
    width=${icon[$i]} height=${icon[$((i + 1))]}
    sizes="$sizes ${width}x$height"
    [ $((i + 2 + width * height)) -le "${#icon[@]}" ] ||
        fail "the icon's ${width}x$height image is cut short"
    [ "${width}x$height" = 32x32 ] && start=$((i + 2))
    i=$((i + 2 + width * height))
done
[ "$i" -eq "${#icon[@]}" ] || fail "the icon holds $((${#icon[@]} - i)) value(s) beyond its images"
[ -n "$start" ] || fail "the icon has no 32x32 image, only:$sizes"

alpha() { echo $(((icon[start + $2 * 32 + $1] >> 24) & 255)); }
for corner in "0 0" "31 0" "0 31" "31 31"; do
    # shellcheck disable=SC2086
    [ "$(alpha $corner)" -eq 0 ] || fail "icon pixel $corner is not transparent"
done
[ "$(alpha 16 16)" -eq 255 ] || fail "icon pixel 16 16 is not opaque"
pass "the window shows the 32x32 icon (images:$sizes)"
