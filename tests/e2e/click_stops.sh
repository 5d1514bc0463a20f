#!/bin/bash
# A click (press and release at one pixel) stops the solid; stopped, the
# viewer draws nothing and uses no processor time, yet a key still redraws.
. "$(dirname "$0")/lib.sh"

startXvfb 1920 1080
openViewer
windowArea
waitForBackground "$BACKGROUND"
cx=$WIN_CX cy=$WIN_CY

click $((cx - 40)) $((cy + 30))
waitForStill "the picture to stand still after a click"
expectIdle 3 2

pressKey "$MAIN_WIN" f
waitForBackground "$FOG_BACKGROUND"
# The key drew one frame; the solid stays stopped.
waitForStill "the picture to stand still after 'f'"

pressKey "$MAIN_WIN" Escape
expectExitStatus 0
pass "a click stops the solid and the stopped viewer idles"
