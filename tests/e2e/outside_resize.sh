#!/bin/bash
# outside_resize.sh VIEWER [openbox]: another program resizes the window; it
# ends at its fixed size, where it was.
. "$(dirname "$0")/lib.sh"
wm=${1:-}

startXvfb 1024 768
[ "$wm" = openbox ] && startOpenbox
openViewer
[ "$wm" = openbox ] && waitFor 5 "openbox's frame extents" frameExtentsOf "$MAIN_WIN" >/dev/null
# The client area of the 614 x 614 window.
read -r _ _ w h <<<"$(WIN32_FRAME=$(frameInUse "$MAIN_WIN") clientGeometryOf "0 0 614 614")"
waitFor 5 "the window's fixed size" windowHasGeometry "$MAIN_WIN" "* * $w $h"
read -r x y _ <<<"$(windowGeometry "$MAIN_WIN")"

for size in "300 200" "900 700" "$w 300"; do
    # shellcheck disable=SC2086
    xdotool windowsize "$MAIN_WIN" $size
    waitFor 5 "the window back at ${w}x$h after a resize to $size" \
        windowHasGeometry "$MAIN_WIN" "$x $y $w $h"
done
sleep 1
expectGeometry "$MAIN_WIN" "$x $y $w $h"
expectRunning
pass "the window keeps its client area ${w}x$h at $x,$y"
