#!/bin/bash
# window_size.sh PROGRAM SCREEN_WIDTH SCREEN_HEIGHT SIDE [openbox]: the
# window's outer rectangle (client area and frame) is SIDE x SIDE at the
# top-left of the screen. Without a window manager the X window is the client
# area inside that rectangle, inset by Win32's frame; under openbox, the
# client area is what openbox's frame leaves of the rectangle.
. "$(dirname "$0")/lib.sh"
screenWidth=$1 screenHeight=$2 side=$3 wm=${4:-}

startXvfb "$screenWidth" "$screenHeight"
[ "$wm" = openbox ] && startOpenbox
openViewer

if [ "$wm" = openbox ]; then
    # The window manager's frame goes around the client area in place of
    # Win32's: what the frame leaves of the outer rectangle.
    waitFor 5 "openbox's frame extents" frameExtentsOf "$MAIN_WIN" >/dev/null
    expected=$(WIN32_FRAME=$(frameInUse "$MAIN_WIN") clientGeometryOf "0 0 $side $side")
else
    expected=$(clientGeometryOf "0 0 $side $side")
fi
waitFor 5 "the window to be '$expected'" windowHasGeometry "$MAIN_WIN" "$expected"
sleep 1
expectGeometry "$MAIN_WIN" "$expected"
# Under openbox, its frame is the outer rectangle, at the top-left of the screen.
[ "$wm" = openbox ] && expectGeometry "$(frameOf "$MAIN_WIN")" "0 0 $side $side"
expectRunning
pass "window '$(windowGeometry "$MAIN_WIN")' on a ${screenWidth}x${screenHeight} screen"
