#!/bin/bash
# no_opengl.sh PROGRAM glx [return|sigterm] | context ENV=VALUE: OpenGL
# failing on a display that works.
#   glx      a server without GLX: one line on stderr names the display and
#            the reason, then the box "Error" with its error icon; after it,
#            exit status 1, whether Return dismisses it or SIGTERM comes
#            while it is up (the failure is not turned into a success).
#   context  a server that refuses the rendering context, by the setting
#            ENV=VALUE (Mesa's indirect GLX, which Xvfb does not allow, or no
#            GL driver at all): after the notice the box "Error" with its
#            error icon, without the main window; after it, exit status 1.
#            build/viewer also tells GLX's reason in one line on stderr,
#            among Mesa's own lines about the missing driver.
. "$(dirname "$0")/lib.sh"
how=$1 ending=${2:-return}

# expectOneLine WORD...: stderr holds one line, with each WORD in it.
expectOneLine() {
    local lines word
    lines=$(awk 'END { print NR }' "$E2E_DIR/viewer.stderr")
    [ "$lines" -eq 1 ] || fail "stderr holds $lines line(s), expected one: '$(viewerStderr)'"
    for word in "$@"; do
        grep -qF -- "$word" "$E2E_DIR/viewer.stderr" || fail "stderr does not say '$word': '$(viewerStderr)'"
    done
}

# expectLineAbout CALL WORD...: stderr holds one line about CALL, with each
# WORD in it; other lines (Mesa's) may come with it.
expectLineAbout() {
    local call=$1 line count
    shift
    count=$(grep -cF -- "$call" "$E2E_DIR/viewer.stderr")
    [ "$count" -eq 1 ] || fail "stderr holds $count line(s) about $call, expected one: '$(viewerStderr)'"
    line=$(grep -F -- "$call" "$E2E_DIR/viewer.stderr")
    for word in "$@"; do
        [[ $line == *"$word"* ]] || fail "the line about $call does not say '$word': '$line'"
    done
}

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
        setting=${2:?context needs ENV=VALUE}
        startXvfb 1024 768
        startViewer "$setting"
        waitForNotice
        pressKey "$NOTICE_WIN" Return
        waitForViewer "$WAIT_SECONDS" "the box 'Error'" errorBoxShown
        ! mainWindowShown || fail "the main window $MAIN_WIN is shown with the box"
        share=$(redShare "$ERROR_WIN")
        awk -v s="$share" 'BEGIN { exit !(s >= 0.02) }' || fail "the box 'Error' shows no error icon ($share red)"
        [ "$VIEWER_KIND" = wine ] || expectLineAbout wglCreateContext "$DISPLAY" GLX
        pressKey "$ERROR_WIN" Return
        expectExitStatus 1
        ;;
    *) fail "unknown case: $how" ;;
esac
pass "no OpenGL ($*): '$(viewerStderr)'"
