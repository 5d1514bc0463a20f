#!/bin/bash
# wayland_no_egl.sh VIEWER: under sway, with no GL driver for EGL
# (LIBGL_DRIVERS_PATH pointing nowhere), the notice comes, then the box
# "Error" with its error icon and no main window; one line on stderr names
# the compositor and EGL's failure; once the box is dismissed the program
# exits with status 1.
. "$(dirname "$0")/lib.sh"
[ "${E2E_COMPOSITOR:-}" = sway ] || fail "wayland_no_egl.sh runs under sway (E2E_COMPOSITOR=sway)"

startXvfb 1024 768
startViewer LIBGL_DRIVERS_PATH=/nonexistent
waitForNotice
pressKey "$NOTICE_WIN" Return
waitForViewer "$WAIT_SECONDS" "the box 'Error'" errorBoxShown
! mainWindowShown || fail "the main window $MAIN_WIN is shown with the box"
share=$(redShare "$ERROR_WIN")
awk -v s="$share" 'BEGIN { exit !(s >= 0.02) }' || fail "the box 'Error' shows no error icon ($share red)"
count=$(grep -c "ChoosePixelFormat failed" "$E2E_DIR/viewer.stderr")
[ "$count" -eq 1 ] || fail "stderr holds $count line(s) about ChoosePixelFormat: '$(viewerStderr)'"
grep "ChoosePixelFormat failed" "$E2E_DIR/viewer.stderr" | grep -qF -e "$WAYLAND_DISPLAY" ||
    fail "the line does not name the compositor: '$(viewerStderr)'"
pressKey "$ERROR_WIN" Return
expectExitStatus 1
pass "no EGL driver: the box 'Error' ($share red), then status 1"
