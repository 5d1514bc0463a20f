#!/bin/bash
# 'F' and 'P', by Shift and by Caps Lock, are no commands: with the solid
# stopped, fog stays off and the solid stays filled, so the picture after them
# is the one before. 'f' and 'p' do change it, and a second press brings the
# picture back.
. "$(dirname "$0")/lib.sh"

startXvfb 1024 768
openViewer
windowArea
waitForBackground "$BACKGROUND"
click "$WIN_CX" "$WIN_CY"
waitForStill "a click to stop the solid"
plain=$PICTURE
filled=$(coverage "$BACKGROUND")

# Each pair of keys is checked on its own: two toggles of the same switch
# would cancel out. The 'f' after the pair is handled after it, so its fog
# shows that the pair has been handled too.
for keys in "shift+f shift+p" "Caps_Lock f p Caps_Lock"; do
    # shellcheck disable=SC2086
    pressKey "$MAIN_WIN" $keys
    pressKey "$MAIN_WIN" f
    waitForViewer "$WAIT_SECONDS" "fog from the 'f' after '$keys' (an 'F' among them must not toggle fog)" \
        cornersAre "$FOG_BACKGROUND"
    pressKey "$MAIN_WIN" f
    waitForBackground "$BACKGROUND"
    waitForStill
    [ "$PICTURE" = "$plain" ] ||
        fail "the picture changed after '$keys' with fog off again: 'P' turned outline mode on" \
            "(the solid covers $(coverage "$BACKGROUND") of the window, $filled filled)"
    log "'$keys' changed nothing"
done

# 'p' draws the stopped solid in outline, which covers less of the window.
pressKey "$MAIN_WIN" p
waitForPictureChange "$plain" "'p' to redraw the solid in outline"
waitForStill
outline=$(coverage "$BACKGROUND")
awk -v o="$outline" -v f="$filled" 'BEGIN { exit !(o > 0 && o < f) }' ||
    fail "after 'p' the solid covers $outline of the window, $filled filled"
pressKey "$MAIN_WIN" p
waitForPictureChange "$PICTURE" "a second 'p' to redraw the solid filled"
waitForStill
[ "$PICTURE" = "$plain" ] || fail "a second 'p' did not bring the filled picture back"

pressKey "$MAIN_WIN" Escape
expectExitStatus 0
pass "F and P change nothing; f and p do (covered: $filled filled, $outline in outline)"
