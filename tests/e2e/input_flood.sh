#!/bin/bash
# input_flood.sh VIEWER INPUT_FLOOD: a flood of input loses nothing, however
# far it runs ahead of the viewer. 120,000 X events (40,000 clicks of
# buttons 2, 3, 8 and 9 with a motion before each), then 'f': fog comes on.
# Then 35,001 presses of 'p', then 'f': fog goes off again and outline mode
# is on. Each flood goes through XTEST as fast as the server takes it, and
# each comes to more events than a queue of 65,535 would hold.
. "$(dirname "$0")/lib.sh"
FLOOD=${1:?usage: $0 VIEWER INPUT_FLOOD}

startXvfb 1920 1080
openViewer
windowArea
waitForBackground "$BACKGROUND"
cx=$WIN_CX cy=$WIN_CY

# Stopped, so that only the keys change the picture.
click "$cx" "$cy"
waitForStill

"$FLOOD" clicks 2,3,8,9 40000 wiggle || fail "input_flood could not send the clicks"
pressKey "$MAIN_WIN" f
# The flood may take a while to drain on a loaded machine; a lost key never
# comes.
WAIT_SECONDS=60 waitForBackground "$FOG_BACKGROUND"
log "'f' came through after 40,000 clicks"

xdotool windowfocus "$MAIN_WIN" 2>/dev/null
"$FLOOD" keys p 35001 || fail "input_flood could not send the keys"
pressKey "$MAIN_WIN" f
WAIT_SECONDS=60 waitForBackground "$BACKGROUND"
log "'f' came through after 35,001 'p'"
waitForStill

expectOutlineOn "$BACKGROUND" "35,001 'p'"

escapeQuitsWithin 1000
pass "no click and no key of the floods was lost"
