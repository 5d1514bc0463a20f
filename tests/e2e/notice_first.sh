#!/bin/bash
# The notice comes first, captioned exactly; the program has no window of
# its own until Return dismisses it, then the main window appears.
. "$(dirname "$0")/lib.sh"

startXvfb 1024 768
startViewer
waitForNotice

found=0
for property in _NET_WM_NAME WM_NAME; do
    if caption=$(windowProperty "$NOTICE_WIN" "$property"); then
        found=1
        [ "$caption" = "$NOTICE_CAPTION" ] || fail "$property of the notice is '$caption'"
    fi
done
[ "$found" -eq 1 ] || fail "the notice has no caption"

# No other window of the program on the screen, and none with the main
# window's title at all, for as long as the notice stays up. (Wine keeps
# hidden helper windows of its own for every program.)
viewableWindowsOfPid() {
    local w
    for w in $(windowsOfPid "$1"); do
        windowViewable "$w" && echo "$w"
    done
    return 0
}
for i in $(seq 10); do
    others=$( (viewableWindowsOfPid "$VIEWER_PID"; windowsTitled "$MAIN_TITLE") | grep -vx "$NOTICE_WIN" | sort -u)
    [ -z "$others" ] || fail "window(s) $others exist while the notice is up"
    windowViewable "$NOTICE_WIN" || fail "the notice went away by itself"
    sleep 0.2
done

pressKey "$NOTICE_WIN" Return
waitForMainWindow
waitFor "$WAIT_SECONDS" "the notice to go away" windowGone "$NOTICE_WIN"
expectRunning
pass "notice first, then the main window"
