#!/bin/bash
# drag_burst.sh VIEWER GL_TRACE_LIBRARY: a drag turns the solid as far as
# the mouse went, however many motions it took. The same 300-pixel drag
# along the middle row, once as one motion and once as a quick burst of 100
# motions of 3 pixels, must turn the solid by the same angle, within 5 %.
# The angle is read from a trace of the program's glRotatef calls: along the
# middle row every increment turns about the vertical axis, so the angles
# of the increments add up.
. "$(dirname "$0")/lib.sh"
TRACE_LIBRARY=${1:?usage: $0 VIEWER GL_TRACE_LIBRARY}
TRACE=$E2E_DIR/gl.trace

startXvfb 1920 1080
openViewer LD_PRELOAD="$TRACE_LIBRARY" VIEWER_GL_TRACE="$TRACE"
windowArea
waitForBackground "$BACKGROUND"
cx=$BALL_CX cy=$BALL_CY
x0=$((cx - 150)) x1=$((cx + 150))

traceLines() { wc -l <"$TRACE"; }

# turnedSince LINE: the degrees the solid turned about the vertical axis by
# the increments traced after LINE; fails if one of them turned about
# another axis.
turnedSince() {
    tail -n +$(($1 + 1)) "$TRACE" | awk '
        $1 == "rotate" {
            norm = sqrt($3 * $3 + $4 * $4 + $5 * $5)
            if (norm == 0) next
            if (($3 * $3 + $5 * $5) > 1e-6 * norm * norm) { bad = 1 }
            turned += $2 * $4 / norm
        }
        END { if (bad) exit 1; printf "%.3f\n", turned }'
}

# A click stops the solid, so that only the drags turn it.
click "$cx" "$cy"
waitForStill

# dragAndMeasure MOTION...: from the still picture PICTURE, presses at x0,
# sends the motions, and once their frames are drawn leaves the degrees they
# turned in TURNED. The drag then goes back to x0 in one motion, which turns
# the solid back to where it stood, and is released there, at the press
# point, which keeps it still.
TURNED=""
dragAndMeasure() {
    local mark before=$PICTURE sent
    mark=$(traceLines)
    # Paused while xdotool sends, the viewer finds the whole burst waiting
    # when it reads its input next, as a fast mouse's motions wait while a
    # frame is drawn. (Read between two of them, a motion's step would be
    # replaced by the next one's before any frame applied it.)
    kill -STOP "$VIEWER_PID"
    xdotool mousemove "$x0" "$cy" mousedown 1 "$@"
    sent=$?
    kill -CONT "$VIEWER_PID"
    [ "$sent" -eq 0 ] || fail "xdotool could not send the drag"
    waitForPictureChange "$before" "the drag to turn the solid"
    waitForStill "the drag's frames to be drawn"
    TURNED=$(turnedSince "$mark") || fail "a drag along the middle row turned about a tilted axis"
    # The release waits for the way back's frame: a frame drawn after it
    # would no longer turn.
    xdotool mousemove "$x0" "$cy"
    waitForPictureChange "$PICTURE" "the way back to turn the solid"
    xdotool mouseup 1
    waitForStill "the solid to stop where it was"
}

dragAndMeasure mousemove "$x1" "$cy"
one=$TURNED
log "one motion of 300 pixels: $one degrees"

read -r -a burst <<<"$(seq 100 | awk -v x="$x0" -v y="$cy" '{ printf "mousemove %d %d ", x + 3 * $1, y }')"
dragAndMeasure "${burst[@]}"
many=$TURNED
log "100 motions of 3 pixels: $many degrees"

awk -v a="$one" -v b="$many" 'BEGIN { exit !(a > 10 && (b - a) <= 0.05 * a && (a - b) <= 0.05 * a) }' ||
    fail "the burst turned the solid by $many degrees, one motion by $one"

pressKey "$MAIN_WIN" Escape
expectExitStatus 0
pass "a burst of 100 motions turned the solid as far as one motion ($many and $one degrees)"
