#!/bin/bash
# window_size.sh PROGRAM SCREEN_WIDTH SCREEN_HEIGHT SIDE [openbox]: the
# window's outer rectangle (client area and frame) is SIDE x SIDE at the
# top-left of the screen. Without a window manager the X window is the client
# area inside that rectangle; under openbox, openbox's frame goes around it.
. "$(dirname "$0")/lib.sh"
screenWidth=$1 screenHeight=$2 side=$3 wm=${4:-}

startXvfb "$screenWidth" "$screenHeight"
[ "$wm" = openbox ] && startOpenbox
openViewer

if [ "$wm" = openbox ]; then
    # The frame goes around the drawing area, so only the size is fixed.
    read -r _ _ width height <<<"$(clientGeometryOf "0 0 $side $side")"
    expected="* * $width $height"
else
    expected=$(clientGeometryOf "0 0 $side $side")
fi
waitFor 5 "the window to be '$expected'" windowHasGeometry "$MAIN_WIN" "$expected"
sleep 1
expectGeometry "$MAIN_WIN" "$expected"
# Under openbox, its frame is at the top-left of the screen.
[ "$wm" = openbox ] && expectGeometry "$(frameOf "$MAIN_WIN")" "0 0 * *"
expectRunning
pass "window '$(windowGeometry "$MAIN_WIN")' on a ${screenWidth}x${screenHeight} screen"
