#!/bin/bash
# outside_resize.sh VIEWER [openbox]: another program resizes the window; it
# ends at its fixed size, where it was.
. "$(dirname "$0")/lib.sh"
wm=${1:-}

startXvfb 1024 768
[ "$wm" = openbox ] && startOpenbox
openViewer
waitFor 5 "the window's fixed size" windowHasGeometry "$MAIN_WIN" "* * 614 614"
read -r x y _ <<<"$(windowGeometry "$MAIN_WIN")"

for size in "300 200" "900 700" "614 300"; do
    # shellcheck disable=SC2086
    xdotool windowsize "$MAIN_WIN" $size
    waitFor 5 "the window back at 614x614 after a resize to $size" \
        windowHasGeometry "$MAIN_WIN" "$x $y 614 614"
done
sleep 1
expectGeometry "$MAIN_WIN" "$x $y 614 614"
expectRunning
pass "the window keeps 614x614 at $x,$y"
