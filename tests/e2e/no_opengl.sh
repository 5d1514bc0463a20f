#!/bin/bash
# no_opengl.sh VIEWER glx [return|sigterm] | context: OpenGL failing on a
# display that works.
#   glx      a server without GLX: one line on stderr names the display and
#            the reason, then the box "Error" with its error icon; after it,
#            exit status 1, whether Return dismisses it or SIGTERM comes
#            while it is up (the failure is not turned into a success).
#   context  a server that refuses the context (Mesa's indirect GLX, which
#            Xvfb does not allow): one line on stderr with GLX's reason; the
#            program goes on without a context, and Escape still ends it
#            with status 0.
. "$(dirname "$0")/lib.sh"
how=$1 ending=${2:-return}

# redShare WINDOW: the share of the window's pixels in the error icon's red.
redShare() {
    local x y w h
    read -r x y w h <<<"$(windowGeometry "$1")"
    import -window root -crop "${w}x${h}+${x}+${y}" -depth 8 miff:- 2>/dev/null |
        convert - -fuzz 10% -fill white +opaque '#e81123' -fill black -opaque '#e81123' \
            -format '%[fx:1 - mean]' info:
}

# expectOneLine WORD...: stderr holds one line, with each WORD in it.
expectOneLine() {
    local lines word
    lines=$(awk 'END { print NR }' "$E2E_DIR/viewer.stderr")
    [ "$lines" -eq 1 ] || fail "stderr holds $lines line(s), expected one: '$(viewerStderr)'"
    for word in "$@"; do
        grep -qF -- "$word" "$E2E_DIR/viewer.stderr" || fail "stderr does not say '$word': '$(viewerStderr)'"
    done
}

stderrWritten() { [ -s "$E2E_DIR/viewer.stderr" ]; }

case $how in
    glx)
        startXvfb 1024 768 24 -extension GLX
        startViewer
        waitForNotice
        share=$(redShare "$NOTICE_WIN")
        awk -v s="$share" 'BEGIN { exit !(s == 0) }' || fail "the notice, which asks for no icon, is $share red"
        pressKey "$NOTICE_WIN" Return
        waitFor "$WAIT_SECONDS" "the box 'Error'" errorBoxShown
        expectOneLine ChoosePixelFormat "$DISPLAY" GLX
        share=$(redShare "$ERROR_WIN")
        awk -v s="$share" 'BEGIN { exit !(s >= 0.02) }' || fail "the box 'Error' shows no error icon ($share red)"
        case $ending in
            return) pressKey "$ERROR_WIN" Return ;;
            sigterm) kill -TERM "$VIEWER_PID" ;;
            *) fail "unknown way to end the box: $ending" ;;
        esac
        expectExitStatus 1
        expectOneLine ChoosePixelFormat
        ;;
    context)
        startXvfb 1024 768
        startViewer LIBGL_ALWAYS_INDIRECT=1
        waitForNotice
        pressKey "$NOTICE_WIN" Return
        waitForMainWindow
        waitFor "$WAIT_SECONDS" "a line on stderr" stderrWritten
        expectOneLine wglCreateContext "$DISPLAY" GLX
        expectRunning
        pressKey "$MAIN_WIN" Escape
        expectExitStatus 0
        expectOneLine wglCreateContext
        ;;
    *) fail "unknown case: $how" ;;
esac
pass "no OpenGL ($*): '$(viewerStderr)'"
