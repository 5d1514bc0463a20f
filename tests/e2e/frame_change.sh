#!/bin/bash
# frame_change.sh VIEWER [MANAGER]: under MANAGER (openbox unless told),
# which reparents the window into a frame, on a screen whose primary monitor lies right of another one, the
# frame stated around the window changes (another client writes
# _NET_FRAME_EXTENTS, as a window manager does when its theme changes). The
# window rectangle stays at the primary's top-left, so the client area goes
# to that corner plus the new frame: the layer knows where its window is on
# the screen from what X reported of its place.
. "$(dirname "$0")/lib.sh"
manager=${1:-openbox}

startXvfb 3840 1080
xrandr --setmonitor MONITOR0 1920/300x1080/200+0+0 none || fail "xrandr --setmonitor failed"
xrandr --setmonitor '*MONITOR1' 1920/300x1080/200+1920+0 none || fail "xrandr --setmonitor failed"
startWindowManager "$manager"
openViewer
waitFor 5 "$manager's frame extents" frameExtentsOf "$MAIN_WIN" >/dev/null
expected=$(WIN32_FRAME=$(frameInUse "$MAIN_WIN") clientGeometryOf "1920 0 864 864")
waitFor 5 "the window at the primary's corner" windowHasGeometry "$MAIN_WIN" "$expected"
log "client area at '$expected' in $manager's frame '$(frameInUse "$MAIN_WIN")'"

# Left, right, top, bottom, as the property lists them.
xprop -id "$MAIN_WIN" -f _NET_FRAME_EXTENTS 32c -set _NET_FRAME_EXTENTS "10,12,40,14" ||
    fail "xprop could not write _NET_FRAME_EXTENTS"
expected=$(WIN32_FRAME="10 40 12 14" clientGeometryOf "1920 0 864 864")
waitForViewer 5 "the client area at '$expected' in the new frame, not at '$(windowGeometry "$MAIN_WIN")'" \
    windowHasGeometry "$MAIN_WIN" "$expected"
sleep 0.5
expectGeometry "$MAIN_WIN" "$expected"
pressKey "$MAIN_WIN" Escape
expectExitStatus 0
pass "in a new frame the client area is at '$expected', inside the window rectangle at the primary's corner"
