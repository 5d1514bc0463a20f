#!/bin/bash
# notice_while_loading.sh VIEWER GL_TRACE_LIBRARY [return|click]: the notice
# answers at once while the GL driver is still loading behind it. The
# loading is held up (the trace library's glXGetFBConfigs waits for a file
# that the test makes only at the end), so it has begun while the notice is
# up and is not over when the key or the click comes: the notice must go all
# the same, and the main window come once the loading is let finish.
. "$(dirname "$0")/lib.sh"
TRACE_LIBRARY=${1:?usage: $0 VIEWER GL_TRACE_LIBRARY [return|click]}
how=${2:-return}
TRACE=$E2E_DIR/gl.trace HOLD=$E2E_DIR/loading-may-end
: >"$TRACE"

traced() { grep -qx "$1" "$TRACE"; }

# okButton: the notice's child window titled "OK".
okButton() {
    xwininfo -children -id "$NOTICE_WIN" 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) "OK".*/\1/p' | head -n 1
}

startXvfb 1024 768
startViewer LD_PRELOAD="$TRACE_LIBRARY" VIEWER_GL_TRACE="$TRACE" VIEWER_GL_HOLD="$HOLD"
waitForNotice
waitForViewer "$WAIT_SECONDS" "the driver to begin loading while the notice is up" traced "configs asked"
traced "configs read" && fail "the loading ended though it was held"

case $how in
    return) pressKey "$NOTICE_WIN" Return ;;
    click)
        button=$(okButton)
        [ -n "$button" ] || fail "the notice has no OK button"
        read -r x y w h <<<"$(windowGeometry "$button")"
        click $((x + w / 2)) $((y + h / 2))
        ;;
    *) fail "unknown way to dismiss the notice: $how" ;;
esac
waitForViewer "$WAIT_SECONDS" "the notice to go while the driver loads" windowGone "$NOTICE_WIN"
traced "configs read" && fail "the loading ended though it was held"
mainWindowShown && fail "the main window came before the driver had loaded"

touch "$HOLD"
waitForMainWindow
pressKey "$MAIN_WIN" Escape
expectExitStatus 0
pass "the notice went on $how while the driver was still loading; the window came once it had loaded"
