#!/bin/bash
# frame_activation.sh VIEWER: under weston, which draws no frame for its
# clients, libdecor's caption bar of the main window follows the window's
# activation while the window draws nothing: stopped by a click, the window
# shows the bar's active colour; when another client's window is clicked,
# the bar turns to the inactive colour although the viewer draws no frame.
. "$(dirname "$0")/lib.sh"
[ "${E2E_COMPOSITOR:-}" = weston ] || fail "frame_activation.sh runs under weston (E2E_COMPOSITOR=weston)"

# libdecor's cairo frame: a bar 24 pixels high above the client area, in
# these colours when the window is active and when it is not.
BAR_HEIGHT=24
ACTIVE_BAR=080706
INACTIVE_BAR=303030

# barPixels COLOUR: how many pixels of the main window's caption bar are COLOUR.
barPixels() {
    import -window root -depth 8 miff:- 2>/dev/null |
        convert - -crop "${WIN_W}x$BAR_HEIGHT+$WIN_X+$((WIN_Y - BAR_HEIGHT))" +repage \
            -fill black +opaque "#$1" -fill white -opaque "#$1" -format '%[fx:round(mean * w * h)]' info:
}

barIs() { [ "$(barPixels "$1")" -ge $((WIN_W / 2)) ]; }

# below the panel: the screen as weston's windows draw it, without its clock.
screenBelowPanel() {
    import -window root -depth 8 miff:- 2>/dev/null | convert - -crop "+0+$WESTON_PANEL" +repage "miff:$1"
}

# changedArea BEFORE: "X Y W H" of what differs on the screen since BEFORE.
changedArea() {
    screenBelowPanel "$E2E_DIR/now.miff"
    convert "$1" "$E2E_DIR/now.miff" -compose difference -composite -threshold 0 -format '%@' info: 2>/dev/null |
        awk -F'[x+]' -v top="$WESTON_PANEL" '$1 > 0 && $2 > 0 { print $3, $4 + top, $1, $2 }'
}

startXvfb 1024 768
openViewer
windowArea
click $((WIN_X + 10)) $((WIN_Y + 10))
waitForStill "the picture to stand still after a click"
waitForViewer "$WAIT_SECONDS" "the active caption bar" barIs "$ACTIVE_BAR"

# Another client's window, found as what changes on the screen while the
# viewer draws nothing, is clicked and takes the activation.
screenBelowPanel "$E2E_DIR/before.miff"
weston-simple-shm >"$E2E_DIR/other.log" 2>&1 &
OTHER_PID=$!
waitFor "$WAIT_SECONDS" "the other client's window" eval 'other=$(changedArea "$E2E_DIR/before.miff"); [ -n "$other" ]'
read -r ox oy ow oh <<<"$other"
click $((ox + ow / 2)) $((oy + oh / 2))
waitForViewer "$WAIT_SECONDS" "the caption bar's inactive colour" barIs "$INACTIVE_BAR"
stopProcess "$OTHER_PID"
pass "the still window's caption bar follows its activation"
