#!/bin/bash
# 1,000 key presses while spinning, 501 'f' and 499 'p': every one handled,
# so fog and outline mode both end on; then Escape ends the viewer at once.
. "$(dirname "$0")/lib.sh"

startXvfb 1920 1080
openViewer
windowArea
waitForBackground "$BACKGROUND"
cx=$WIN_CX cy=$WIN_CY

read -r -a keys <<<"$(yes 'f p' | head -n 499 | tr '\n' ' ') f f"
[ "${#keys[@]}" -eq 1000 ] || fail "built ${#keys[@]} keys"
typeKeys 2 "$MAIN_WIN" "${keys[@]}"
expectSpinning 2

# The click comes after every key, so once the picture stands still all of
# them have been handled.
click "$cx" "$cy"
waitForStill
cornersAre "$FOG_BACKGROUND" || fail "fog is off after 501 'f': corners $CORNERS"

expectOutlineOn "$FOG_BACKGROUND" "499 'p'"

escapeQuitsWithin 1000
pass "1,000 f/p presses were all handled"
