#!/bin/bash
# dead_keys.sh VIEWER LAYOUT DEAD_KEY LETTER: under openbox with the keyboard
# layout LAYOUT, a dead key followed by a key it does not combine with types
# the accent and then that key, so the 'f' after the dead key toggles fog.
# Then each way of ending the accent that combines (Space, the dead key
# again, LETTER) is followed by an 'f', and each 'f' toggles fog: no key is
# lost, whatever came before.
. "$(dirname "$0")/lib.sh"
layout=${1:?usage: $0 VIEWER LAYOUT DEAD_KEY LETTER} dead=${2:?} letter=${3:?}

startXvfb 1920 1080
setxkbmap -layout "$layout" || fail "setxkbmap -layout $layout failed"
startOpenbox
openViewer
windowArea
waitForBackground "$BACKGROUND"

fog=0
for keys in "$dead" "$dead space" "$dead $dead" "$dead $letter"; do
    # shellcheck disable=SC2086
    pressKey "$MAIN_WIN" $keys f
    fog=$((1 - fog))
    if [ "$fog" -eq 1 ]; then
        waitForViewer "$WAIT_SECONDS" "fog from the 'f' after '$keys'" cornersAre "$FOG_BACKGROUND"
    else
        waitForViewer "$WAIT_SECONDS" "no fog from the 'f' after '$keys'" cornersAre "$BACKGROUND"
    fi
    log "'$keys f' toggled fog"
done

pressKey "$MAIN_WIN" Escape
expectExitStatus 0
pass "layout $layout: the 'f' after $dead and after each of its compositions toggles fog"
