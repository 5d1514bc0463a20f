#!/bin/bash
# icons_drawn.sh FOLDER: the desktop's icons as the build made them into
# FOLDER (SIZExSIZE/apps/NAME.png): one for each size from 16 to 256, each
# of its folder's size with an alpha channel, and each drawn at its size,
# not a smaller one enlarged. An enlarged picture holds no detail finer than
# its source's pixels, so shrinking it to the next smaller size and back
# changes it little: no more than it changes the next smaller icon itself
# enlarged. A picture drawn at its size loses its finest lines that way, and
# changes by far more. Both ways of shrinking and enlarging are tried: a
# smooth filter's, and whole-pixel averaging and copying, which gives back a
# picture enlarged by copying pixels exactly.
. "$(dirname "$0")/lib.sh"
folder=$1
sizes=(16 24 32 48 64 128 256)
# Drawn icons change by 0.04 (256) to 0.09 (24) of full scale, and by 1.7
# times as much as the next smaller one enlarged or more; enlarged ones by
# about as much as that or less, and by 0.04 at most.
least=0.02 times=1.5

icon() { onlyFile "$folder/${1}x$1/apps/*.png"; }

# roundTrip ICON SMALLER SIZE -resize|-scale: the root mean square change of
# ICON, shrunk to SMALLER and enlarged to SIZE again.
roundTrip() {
    convert "$1" "$4" "${2}x$2!" "$4" "${3}x$3!" png:- |
        compare -metric RMSE "$1" - null: 2>&1 | sed -n 's/.*(\(.*\))/\1/p'
}

scratch=$(mktemp -d -t viewer-icons.XXXXXX)
trap 'rm -rf "$scratch"' EXIT

found=$(cd "$folder" && printf '%s\n' */apps/*.png | sed 's|x.*||' | sort -n | tr '\n' ' ')
[ "$found" = "${sizes[*]} " ] || fail "icons of the sizes $found, expected ${sizes[*]}"
previous=""
for size in "${sizes[@]}"; do
    png=$(icon "$size") || exit 1
    [ "$(identify -format '%w %h %A' "$png")" = "$size $size True" ] ||
        fail "$png is $(identify -format '%w x %h, alpha %A' "$png"), expected $size x $size with alpha"
    if [ -n "$previous" ]; then
        for way in -resize -scale; do
            convert "$(icon "$previous")" "$way" "${size}x$size!" PNG32:"$scratch/enlarged.png"
            enlarged=$(roundTrip "$scratch/enlarged.png" "$previous" "$size" "$way")
            change=$(roundTrip "$png" "$previous" "$size" "$way")
            awk -v c="$change" -v e="$enlarged" -v l="$least" -v t="$times" 'BEGIN { exit !(c >= l && c >= t * e) }' ||
                fail "the ${size}x$size icon is an enlarged smaller picture: through $previous px ($way) and back" \
                    "it changes by only $change, the $previous px icon enlarged by $enlarged"
            log "$size through $previous ($way): $change, the $previous px icon enlarged: $enlarged"
        done
    fi
    previous=$size
done
pass "icons of ${sizes[*]} px, each drawn at its own size"
