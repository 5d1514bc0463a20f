#!/bin/bash
# drag_outside.sh VIEWER [settled|swift]: the mouse is captured from press to
# release: a drag that leaves the window (to the right, below, and far
# beyond) still turns the solid with every motion, and its release outside
# leaves it spinning; a click inside then stops it.
#   settled: the pointer leaves only once the press has been handled.
#   swift: press, a motion inside and one outside come in one burst, so the
#   viewer may take the press when the pointer has already left.
. "$(dirname "$0")/lib.sh"
pace=${1:-settled}

startXvfb 1920 1080
openViewer
windowArea
waitForBackground "$BACKGROUND"
cx=$WIN_CX cy=$WIN_CY
right=$((WIN_X + WIN_W)) bottom=$((WIN_Y + WIN_H))

case $pace in
    settled)
        xdotool mousemove $((cx + 100)) "$cy" mousedown 1 mousemove $((cx + 200)) $((cy - 40))
        waitForStill "the press and a motion inside to be handled"
        xdotool mousemove $((right + 60)) $((cy - 150))
        ;;
    swift)
        xdotool mousemove $((cx + 100)) "$cy" mousedown 1 mousemove $((cx + 200)) $((cy - 40)) \
            mousemove $((right + 60)) $((cy - 150))
        ;;
    *) fail "unknown pace: $pace" ;;
esac
waitForStill "the picture to stand still while the button is held outside"
# Each point lies in another direction from the centre, so each motion is a
# turn, one frame each.
for point in "$((right + 400)) $((bottom + 150))" "$((cx - 300)) $((bottom + 200))"; do
    held=$PICTURE
    read -r x y <<<"$point"
    xdotool mousemove "$x" "$y"
    waitForPictureChange "$held" "a motion to $x,$y outside the window to turn the solid"
    waitForStill
done
xdotool mousemove 1900 1070 mouseup 1
expectSpinning 4

click $((cx - 50)) $((cy - 50))
waitForStill "a click inside to stop the solid"

pressKey "$MAIN_WIN" Escape
expectExitStatus 0
pass "a drag past the window's edge ($pace) is followed to its release"
