#!/bin/bash
# backend_choice.sh VIEWER: under sway, with an X server beside it, the
# program shows itself on the compositor; forced to X11 by
# QUELLMAR_VIEWER_BACKEND it shows itself on the X server instead; a
# compositor named that does not answer leaves it to X; and so does a program
# without its Wayland module (copied away from the build tree on its own),
# which, forced to Wayland, says in one line where it looked for the module.
. "$(dirname "$0")/lib.sh"
[ "${E2E_COMPOSITOR:-}" = sway ] || fail "backend_choice.sh runs under sway (E2E_COMPOSITOR=sway)"

startXvfb 1024 768
SERVER_DIR=$E2E_DIR/x
mkdir -p "$SERVER_DIR"
startRealXvfb 1024 768
x11=$DISPLAY
unset DISPLAY

# onX TITLE: a viewable window of that name on the X server.
onX() { DISPLAY=$x11 xwininfo -root -tree 2>/dev/null | grep -qF "\"$1\""; }

env DISPLAY="$x11" "$VIEWER" >"$E2E_DIR/viewer.stdout" 2>"$E2E_DIR/viewer.stderr" &
VIEWER_PID=$!
waitForNotice
onX "$NOTICE_CAPTION" && fail "the notice is on the X server too"
stopProcess "$VIEWER_PID"
wait "$VIEWER_PID" 2>/dev/null
log "with both: the notice on sway"

for environment in "QUELLMAR_VIEWER_BACKEND=x11" "WAYLAND_DISPLAY=$E2E_DIR/no-compositor"; do
    env DISPLAY="$x11" "$environment" "$VIEWER" >"$E2E_DIR/viewer.stdout" 2>"$E2E_DIR/viewer.stderr" &
    VIEWER_PID=$!
    waitForViewer "$WAIT_SECONDS" "the notice on the X server ($environment)" onX "$NOTICE_CAPTION"
    viewableWindowTitled "$NOTICE_CAPTION" >/dev/null && fail "the notice is on sway too ($environment)"
    stopProcess "$VIEWER_PID"
    wait "$VIEWER_PID" 2>/dev/null
    log "$environment: the notice on X"
done

alone=$E2E_DIR/alone
mkdir -p "$alone"
cp "$VIEWER" "$alone/viewer"
env DISPLAY="$x11" "$alone/viewer" >"$E2E_DIR/viewer.stdout" 2>"$E2E_DIR/viewer.stderr" &
VIEWER_PID=$!
waitForViewer "$WAIT_SECONDS" "the notice of the program without its module on the X server" onX "$NOTICE_CAPTION"
viewableWindowTitled "$NOTICE_CAPTION" >/dev/null && fail "the notice of the program without its module is on sway"
stopProcess "$VIEWER_PID"
wait "$VIEWER_PID" 2>/dev/null
VIEWER_PID=""
log "without the module: the notice on X"

status=0
env QUELLMAR_VIEWER_BACKEND=wayland DISPLAY="$x11" "$alone/viewer" >"$E2E_DIR/viewer.stdout" 2>"$E2E_DIR/viewer.stderr" ||
    status=$?
[ "$status" -eq 1 ] || fail "forced to Wayland without its module: status $status, expected 1"
[ "$(wc -l <"$E2E_DIR/viewer.stderr")" -eq 1 ] || fail "stderr is not one line: '$(viewerStderr)'"
grep -qF "module is missing" "$E2E_DIR/viewer.stderr" && grep -qF "$alone/lib/" "$E2E_DIR/viewer.stderr" ||
    fail "the line does not say where the module was looked for: '$(viewerStderr)'"
onX "$NOTICE_CAPTION" && fail "forced to Wayland, the program showed its notice on X"
pass "Wayland first where a compositor answers, X11 when forced, when none answers or without the Wayland module"
