#!/bin/bash
# A press stops the spin: while the button is held still nothing is drawn.
# Releasing away from the press point after a drag leaves the solid spinning
# with the drag's last increment.
. "$(dirname "$0")/lib.sh"

startXvfb 1920 1080
openViewer
windowArea
waitForBackground "$BACKGROUND"
cx=$WIN_CX cy=$WIN_CY

xdotool mousemove $((cx + 60)) "$cy" mousedown 1
for step in 1 2 3 4 5 6; do
    xdotool mousemove $((cx + 60 + 25 * step)) $((cy + 12 * step))
    sleep 0.05
done
waitForStill "the picture to stand still while the button is held"
xdotool mouseup 1
expectSpinning 4

pressKey "$MAIN_WIN" Escape
expectExitStatus 0
pass "the solid spins on after a drag"
