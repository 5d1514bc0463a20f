#!/bin/bash
# unmapped_before_context.sh VIEWER GL_TRACE_LIBRARY: on Escape the window
# leaves the screen before its GL context is released and destroyed. A
# client watching the root window records the X events of the viewer's
# windows in the order the server made them; the trace library marks the
# release and the destruction of the context among them (a property of the
# root window, set on the program's own connection just before each call).
# The window's UnmapNotify must come before both marks, and its
# DestroyNotify after them.
. "$(dirname "$0")/lib.sh"
TRACE_LIBRARY=${1:?usage: $0 VIEWER GL_TRACE_LIBRARY}
EVENTS=$E2E_DIR/root.events
XEV_PID=""
stopWatcher() { stopProcess "$XEV_PID"; }

startXvfb 1024 768
stdbuf -oL xev -root -event substructure -event property >"$EVENTS" 2>&1 &
XEV_PID=$!
# The watcher is ready once it sees a change of the root window's own.
watching() {
    xprop -root -f VIEWER_WATCH_READY 8s -set VIEWER_WATCH_READY yes
    grep -q VIEWER_WATCH_READY "$EVENTS"
}
waitFor "$WAIT_SECONDS" "the watcher of the root window" watching

openViewer LD_PRELOAD="$TRACE_LIBRARY" VIEWER_GL_MARK=1
pressKey "$MAIN_WIN" Escape
expectExitStatus 0
sleep 0.5
stopWatcher

# One word per event of MAIN_WIN, and per mark from its creation on (the
# layer may make and drop a context of its own while the notice is up):
# "unmap", "mark", "destroy". xev writes an event as a paragraph.
order=$(awk -v win="$MAIN_WIN" 'BEGIN { RS = "" }
    /^CreateNotify/ && $0 ~ ("window " win ",") { created = 1 }
    !created { next }
    /^UnmapNotify/ && /synthetic NO/ && $0 ~ ("window " win ",") { print "unmap" }
    /^DestroyNotify/ && $0 ~ ("window " win "($|[^0-9a-f])") { print "destroy" }
    /^PropertyNotify/ && /\(VIEWER_GL_MARK\)/ { print "mark" }' "$EVENTS" | tr '\n' ' ')
log "events of $MAIN_WIN and marks, in order: $order"
[ "$order" = "unmap mark mark destroy " ] ||
    fail "expected the window unmapped, then the context released and destroyed, then the window destroyed; got: $order"
pass "the window was unmapped before its context was released and destroyed"
