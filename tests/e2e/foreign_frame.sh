#!/bin/bash
# foreign_frame.sh VIEWER [openbox]: another client writes _NET_FRAME_EXTENTS
# on the viewer's window: 300 on each side with no window manager (and with
# a stale check window on the root, as a window manager that has gone
# leaves it), or under openbox a frame of 500 on each side, which would leave
# the 864 x 864 window no client area. Only a running window manager draws
# the frame, and no frame takes the whole window: the client area keeps its
# size and place.
. "$(dirname "$0")/lib.sh"
wm=${1:-}

startXvfb 1920 1080
side=300
if [ "$wm" = openbox ]; then
    startOpenbox
    side=500
else
    # The check of a manager that is gone: the root names a window that is
    # not there.
    xprop -root -f _NET_SUPPORTING_WM_CHECK 32x -set _NET_SUPPORTING_WM_CHECK 0x1
fi
openViewer
[ "$wm" = openbox ] && waitFor 5 "openbox's frame extents" frameExtentsOf "$MAIN_WIN" >/dev/null
read -r _ _ w h <<<"$(WIN32_FRAME=$(frameInUse "$MAIN_WIN") clientGeometryOf "0 0 864 864")"
waitFor 5 "the window's fixed size" windowHasGeometry "$MAIN_WIN" "* * $w $h"
read -r x y _ <<<"$(windowGeometry "$MAIN_WIN")"
log "client area ${w}x$h at $x,$y"

windowArea
waitForBackground "$BACKGROUND"
xprop -id "$MAIN_WIN" -f _NET_FRAME_EXTENTS 32c -set _NET_FRAME_EXTENTS "$side,$side,$side,$side" ||
    fail "xprop could not write _NET_FRAME_EXTENTS"
sleep 1
expectGeometry "$MAIN_WIN" "$x $y $w $h"
# Still drawing the whole client area: fog fills its corners.
pressKey "$MAIN_WIN" f
waitForBackground "$FOG_BACKGROUND"
expectGeometry "$MAIN_WIN" "$x $y $w $h"
pressKey "$MAIN_WIN" Escape
expectExitStatus 0
pass "a foreign frame of $side on each side${wm:+ under $wm} leaves the client area ${w}x$h at $x,$y"
