#!/bin/bash
# The main window carries the icon of res/: a 32 x 32 image, its round
# picture opaque in the middle and transparent in the corners, in the
# colours of the icon resource's 32 x 32 image. (Under Wine a 16 x 16 image
# made from it comes with it.)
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
# Each opaque pixel of one of the resource's 32 x 32 images has the same
# colour on the window: red, green and blue in their places.
ICON_FILE="$(dirname "$0")/../../res/viewer.ico"
matchesImage() {
    local wanted
    wanted=$(convert "$ICON_FILE[$1]" -depth 8 rgba:- | od -An -tu1 -v | tr -s ' \n' ' ')
    awk -v wanted="$wanted" -v have="${icon[*]:$start:1024}" 'BEGIN {
        n = split(wanted, w, " "); split(have, h, " "); opaque = 0
        for (i = 0; 4 * i + 4 <= n; i++) {
            if (w[4 * i + 4] != 255) continue
            opaque++
            argb = h[i + 1]
            r = int(argb / 65536) % 256; g = int(argb / 256) % 256; b = argb % 256
            if (r != w[4 * i + 1] || g != w[4 * i + 2] || b != w[4 * i + 3]) {
                printf "pixel %d,%d is %02x%02x%02x on the window, %02x%02x%02x in the resource\n", \
                    i % 32, int(i / 32), r, g, b, w[4 * i + 1], w[4 * i + 2], w[4 * i + 3] > "/dev/stderr"
                exit 1
            }
        }
        exit opaque == 0
    }'
}
matched=""
for index in $(identify "$ICON_FILE" | awk '$3 == "32x32" { sub(/.*\[/, "", $1); sub(/\].*/, "", $1); print $1 }'); do
    matchesImage "$index" 2>"$E2E_DIR/colours" && matched=$index
done
[ -n "$matched" ] || fail "the icon's colours are not those of any 32x32 image of the resource: $(cat "$E2E_DIR/colours")"
pass "the window shows the 32x32 icon in the resource's colours (image $matched; images:$sizes)"
