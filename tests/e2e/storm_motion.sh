#!/bin/bash
# 10,000 motions in one drag, released away from its press pixel: however
# many of the motions the layer has merged by the time the viewer reads them,
# the last one turns the solid and the release leaves it spinning (a lost
# release would leave it dragging, still). A click then stops it, the loop
# idles, plain motion turns nothing, and Escape still ends the viewer at once.
. "$(dirname "$0")/lib.sh"

startXvfb 1920 1080
openViewer
windowArea
waitForBackground "$BACKGROUND"
cx=$WIN_CX cy=$WIN_CY

# Stopped first, so that only the storm turns the solid.
click "$cx" "$cy"
waitForStill
before=$PICTURE

# Consecutive points differ (steps of 37 and 53 modulo 300), so every
# command is a real motion.
read -r -a storm <<<"$(seq 10000 | awk -v x="$cx" -v y="$cy" '
    { printf "mousemove %d %d ", x - 150 + $1 * 37 % 300, y - 150 + $1 * 53 % 300 }')"
# The storm's last point, (cx - 50, cy + 50), is where it is released.
xdotool mousemove "$cx" "$cy" mousedown 1 "${storm[@]}" mouseup 1
expectSpinning
[ "$PICTURE" != "$before" ] || fail "10,000 motions did not turn the solid"
click "$cx" "$cy"
waitForStill "the picture to stand still after the click"
after=$PICTURE
expectIdle 3 2

# Motion without the button turns a solid still dragging, not a stopped one.
xdotool mousemove $((cx + 90)) $((cy + 70)) mousemove $((cx - 80)) $((cy + 20)) \
    mousemove $((cx + 10)) $((cy - 110))
# The keys come after the motions, so their frames show the motions' effect.
pressKey "$MAIN_WIN" f
waitForBackground "$FOG_BACKGROUND"
pressKey "$MAIN_WIN" f
waitForBackground "$BACKGROUND"
waitForStill
[ "$PICTURE" = "$after" ] || fail "motion without the button turned the solid: the release was lost"

escapeQuitsWithin 1000
pass "10,000 motions and the release were all handled"
