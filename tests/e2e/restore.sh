#!/bin/bash
# restore.sh VIEWER MANAGER: under the window manager MANAGER, the stopped
# solid is minimized and restored, twice, and then (under openbox) covered
# by another program's window that goes again; the restore and the exposure
# paint the window again, so the picture after each is the one before.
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

# Openbox puts a window where it asks to be; other managers place or tile it.
if [ "$manager" = openbox ]; then
    xev -geometry 300x300+$((WIN_X + 100))+$((WIN_Y + 100)) -name cover >/dev/null 2>&1 &
    cover=$!
    waitForPictureChange "$before" "another window to cover the viewer's"
    stopProcess "$cover"
    waitForViewer "$WAIT_SECONDS" "the uncovered window's picture to be the one before" pictureIs "$before"
    log "uncovered and painted"
fi

pressKey "$MAIN_WIN" Escape
expectExitStatus 0
pass "under $manager the restored window shows the stopped solid again"
