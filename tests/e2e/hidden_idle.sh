#!/bin/bash
# hidden_idle.sh VIEWER: under sway, the spinning viewer moved to a workspace
# that is not shown draws nothing and takes no processor time, since the
# compositor shows nothing of it; shown again, it spins on.
. "$(dirname "$0")/lib.sh"
[ "${E2E_COMPOSITOR:-}" = sway ] || fail "hidden_idle.sh runs under sway (E2E_COMPOSITOR=sway)"

startXvfb 1920 1080
openViewer
windowArea
expectSpinning 2
swaymsg "[con_id=$MAIN_WIN] move to workspace 2" >/dev/null || fail "sway did not move the window"
waitFor 5 "the window to leave the output" windowGone "$MAIN_WIN"
expectIdle 3 2
swaymsg "workspace 2" >/dev/null || fail "sway did not show workspace 2"
waitFor 5 "the window to be shown again" windowViewable "$MAIN_WIN"
WIN_W=""
windowArea
expectSpinning 3
pressKey "$MAIN_WIN" Escape
expectExitStatus 0
pass "hidden on another workspace the spinning viewer idles, and spins on when shown"
