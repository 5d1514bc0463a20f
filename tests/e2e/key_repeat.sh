#!/bin/bash
# key_repeat.sh VIEWER GL_TRACE_LIBRARY: under sway the client repeats a held
# key itself, at the rate and after the delay the compositor gives (sway:
# 25 a second after 600 ms): with the solid stopped, each 'p' draws one
# frame, so a 'p' held for 2 s draws the press's frame and then repeats',
# more than the press alone and never more than the rate allows. A key
# released ends its repeat: afterwards nothing is drawn.
. "$(dirname "$0")/lib.sh"
TRACE_LIBRARY=${1:?usage: $0 VIEWER GL_TRACE_LIBRARY}
TRACE=$E2E_DIR/gl.trace
[ "${E2E_COMPOSITOR:-}" = sway ] || fail "key_repeat.sh runs under sway (E2E_COMPOSITOR=sway)"

startXvfb 1920 1080
openViewer LD_PRELOAD="$TRACE_LIBRARY" VIEWER_GL_TRACE="$TRACE"
windowArea
waitForBackground "$BACKGROUND"
click "$WIN_CX" "$WIN_CY"
waitForStill "a click to stop the solid"

swaps() { grep -c '^swap' "$TRACE"; }
before=$(swaps)
held=2
start=$(clockMicroseconds)
pointerCommand press p
sleep "$held"
pointerCommand release p
elapsed=$(($(clockMicroseconds) - start))
waitForStill "the picture to stand still after the release"
frames=$(($(swaps) - before))
# The press's frame, then one a repeat: 25 a second once 600 ms have gone,
# and a few more where a late wake catches up.
most=$((1 + (elapsed - 600000) * 25 / 1000000 + 4))
[ "$frames" -ge 3 ] || fail "a 'p' held for ${held}s drew $frames frame(s): the key did not repeat"
[ "$frames" -le "$most" ] || fail "a 'p' held for $((elapsed / 1000)) ms drew $frames frames, more than the rate allows ($most)"
after=$(swaps)
sleep 1
[ "$(swaps)" -eq "$after" ] || fail "frames were drawn after the key's release: its repeat went on"
pressKey "$MAIN_WIN" Escape
expectExitStatus 0
pass "a 'p' held for $((elapsed / 1000)) ms drew $frames frames: the press and its repeats"
