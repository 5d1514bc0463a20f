#!/bin/bash
# The background is (0.5, 0.25, 0.35) at start; 'f' turns fog on and the
# background to (0.5, 0.25, 0.25), and a second 'f' turns both back.
. "$(dirname "$0")/lib.sh"

startXvfb 1920 1080
openViewer
windowArea

waitForBackground "$BACKGROUND"
pressKey "$MAIN_WIN" f
waitForBackground "$FOG_BACKGROUND"
pressKey "$MAIN_WIN" f
waitForBackground "$BACKGROUND"

pressKey "$MAIN_WIN" Escape
expectExitStatus 0
pass "f toggles the background between #$BACKGROUND and #$FOG_BACKGROUND"
