#!/bin/bash
# From the start the solid is drawn and spins: its pixels change from one
# look at the window to the next, while the corners stay background.
. "$(dirname "$0")/lib.sh"

startXvfb 1920 1080
openViewer
windowArea

waitForBackground "$BACKGROUND"
share=$(coverage "$BACKGROUND")
awk -v s="$share" 'BEGIN { exit !(s > 0.05 && s < 0.8) }' ||
    fail "the solid covers $share of the window, expected between 0.05 and 0.8"
expectSpinning 5
cornersAre "$BACKGROUND" || fail "the solid reached a corner: $CORNERS"

pressKey "$MAIN_WIN" Escape
expectExitStatus 0
pass "the solid ($share of the window) spins from the start"
