#!/bin/bash
# box_frame.sh VIEWER return|escape|space|click|close|error: under weston,
# which draws no frame for its clients, the boxes get libdecor's frame as the
# main window does: a caption bar above the face, holding the caption in
# light letters on the bar's dark and a close box at its right end. The
# notice is then dismissed by Return, Escape, Space, a click on OK or a click
# on the close box, and the main window comes; with "error", EGL has no
# driver, and the box "Error" that follows the notice has the same bar and
# its close box ends the program with status 1.
. "$(dirname "$0")/lib.sh"
[ "${E2E_COMPOSITOR:-}" = weston ] || fail "box_frame.sh runs under weston (E2E_COMPOSITOR=weston)"
how=${1:-return}

# libdecor's cairo frame: a bar 24 pixels high above the content, three
# buttons 32 wide at its right end, the close box last.
BAR_HEIGHT=24
BUTTON_WIDTH=32

grabScreen() { import -window root -depth 8 miff:"$1" 2>/dev/null; }

# settledFace [NOT]: a box's face, other than NOT, into FACE, once weston's
# animations of it (and of the box before it) have ended: the same on two
# looks.
FACE=""
settledFace() {
    FACE=$(screenArea f0f0f0)
    [ -n "$FACE" ] && [ "$FACE" != "${1:-}" ] || return 1
    sleep 0.3
    [ "$(screenArea f0f0f0)" = "$FACE" ]
}

# expectCaptionBar WHAT "X Y W H": the strip above the face at X, Y, W wide,
# is a caption bar: mostly dark, with the caption's letters in light pixels
# left of the buttons. No frame leaves the desktop's grey there; a frame
# whose images never showed leaves it black without letters.
expectCaptionBar() {
    local what=$1 x y w h dark letters
    read -r x y w h <<<"$2"
    grabScreen "$E2E_DIR/screen.miff"
    convert "$E2E_DIR/screen.miff" -crop "${w}x$BAR_HEIGHT+$x+$((y - BAR_HEIGHT))" +repage \
        -colorspace gray "$E2E_DIR/bar.miff"
    dark=$(convert "$E2E_DIR/bar.miff" -threshold 25% -negate -format '%[fx:mean]' info:)
    letters=$(convert "$E2E_DIR/bar.miff" -crop "$((w - 3 * BUTTON_WIDTH))x$BAR_HEIGHT+0+0" +repage \
        -threshold 75% -format '%[fx:round(mean * w * h)]' info:)
    log "$what: bar ${w}x$BAR_HEIGHT above $x,$y: $dark dark, $letters light pixels of letters"
    awk -v d="$dark" 'BEGIN { exit !(d >= 0.5) }' ||
        fail "$what has no caption bar above its face ($dark of the strip dark)"
    [ "$letters" -ge 30 ] || fail "$what's caption bar holds no caption ($letters light pixels)"
}

# okButtonOf "X Y W H": "X Y W H" of the OK button's face inside a box's face.
okButtonOf() {
    local x y w h
    read -r x y w h <<<"$1"
    import -window root -depth 8 miff:- 2>/dev/null | convert - -crop "${w}x$h+$x+$y" +repage \
        -fill black +opaque "#e1e1e1" -fill white -opaque "#e1e1e1" -format '%@' info: 2>/dev/null |
        awk -F'[x+]' -v x="$x" -v y="$y" '$1 > 0 && $2 > 0 { print x + $3, y + $4, $1, $2 }'
}

# closeBoxLit X Y: libdecor lights the close box under the pointer.
closeBoxLit() { [ "$(pixelColour "$1" "$2")" = fb6542 ]; }

# clickCloseBox "X Y W H": a click on the close box of the bar above the
# face, once it is lit: the pointer is over it.
clickCloseBox() {
    local x y w h cx cy
    read -r x y w h <<<"$1"
    cx=$((x + w - 4)) cy=$((y - BAR_HEIGHT / 2))
    pointerTo $((x + w - BUTTON_WIDTH / 2)) "$cy"
    waitForViewer "$WAIT_SECONDS" "the close box to light up" closeBoxLit "$cx" "$cy"
    xdotool mousedown 1 mouseup 1
}

startXvfb 1024 768
if [ "$how" = error ]; then
    startViewer LIBGL_DRIVERS_PATH=/nonexistent
else
    startViewer
fi
waitForNotice
waitForViewer "$WAIT_SECONDS" "the notice to settle" settledFace
notice=$FACE
expectCaptionBar "the notice" "$notice"

case $how in
    return) pressKey "$NOTICE_WIN" Return ;;
    escape) pressKey "$NOTICE_WIN" Escape ;;
    space) pressKey "$NOTICE_WIN" space ;;
    error) pressKey "$NOTICE_WIN" Return ;;
    click)
        read -r bx by bw bh <<<"$(okButtonOf "$notice")"
        [ -n "${bh:-}" ] || fail "the notice at '$notice' shows no OK button"
        click $((bx + bw / 2)) $((by + bh / 2))
        ;;
    close) clickCloseBox "$notice" ;;
    *) fail "unknown way to dismiss the notice: $how" ;;
esac

if [ "$how" = error ]; then
    # The box "Error" is the next face, of another size than the notice's.
    waitForViewer "$WAIT_SECONDS" "the box 'Error'" settledFace "$notice"
    ! mainWindowShown || fail "the main window is shown with the box 'Error'"
    expectCaptionBar "the box 'Error'" "$FACE"
    clickCloseBox "$FACE"
    expectExitStatus 1
    pass "the box 'Error' under weston: libdecor's caption bar; its close box ends the program with status 1"
else
    waitForMainWindow
    waitFor "$WAIT_SECONDS" "the notice to go away" windowGone "$NOTICE_WIN"
    expectRunning
    pass "the notice under weston: libdecor's caption bar; dismissed by $how, then the main window"
fi
