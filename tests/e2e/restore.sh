#!/bin/bash
# restore.sh VIEWER MANAGER: under the window manager MANAGER, the stopped
# solid is minimized and restored; the restore paints the window again, so
# the picture after it is the one before.
. "$(dirname "$0")/lib.sh"
manager=${1:?usage: $0 VIEWER MANAGER}

startXvfb 1920 1080
startWindowManager "$manager"
openViewer
windowArea
waitForBackground "$BACKGROUND"
click "$WIN_CX" "$WIN_CY"
waitForStill "a click to stop the solid"
before=$PICTURE

for round in 1 2; do
    xdotool windowminimize "$MAIN_WIN" || fail "xdotool could not minimize the window"
    waitFor 10 "the window to be minimized (round $round)" windowGone "$MAIN_WIN"
    wmctrl -i -a "$MAIN_WIN" || fail "wmctrl could not restore the window"
    waitForViewer 10 "the window to be restored (round $round)" windowViewable "$MAIN_WIN"
    waitForViewer "$WAIT_SECONDS" "the restored window's picture to be the one before (round $round)" \
        pictureIs "$before"
    log "round $round: restored and painted"
done

pressKey "$MAIN_WIN" Escape
expectExitStatus 0
pass "under $manager the restored window shows the stopped solid again"
