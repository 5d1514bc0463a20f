#!/bin/bash
# outside_fullscreen.sh VIEWER MANAGER [maximize]: another program asks
# MANAGER five times to make the window fullscreen, then, when told, to
# maximize it. Each time the state ends whole, as the size handler's
# SetWindowPos ends it: the state property no longer says so, and the
# window is back at its size, where it was.
. "$(dirname "$0")/lib.sh"
manager=${1:?usage: $0 VIEWER MANAGER [maximize]}
asks=(fullscreen fullscreen fullscreen fullscreen fullscreen)
[ "${2:-}" = maximize ] && asks+=(maximized_vert,maximized_horz)

startXvfb 1920 1080
startWindowManager "$manager"
openViewer
waitFor 5 "$manager's frame extents" frameExtentsOf "$MAIN_WIN" >/dev/null
# The client area of the 864 x 864 window.
read -r _ _ w h <<<"$(WIN32_FRAME=$(frameInUse "$MAIN_WIN") clientGeometryOf "0 0 864 864")"
waitFor 5 "the window's fixed size" windowHasGeometry "$MAIN_WIN" "* * $w $h"
sleep 0.5
read -r x y _ <<<"$(windowGeometry "$MAIN_WIN")"
log "client area ${w}x$h at $x,$y"

windowStates() { xprop -id "$MAIN_WIN" -notype _NET_WM_STATE 2>/dev/null; }
stateEnded() {
    ! windowStates | grep -q "_NET_WM_STATE_$1" && windowHasGeometry "$MAIN_WIN" "$x $y $w $h"
}

for ask in "${asks[@]}"; do
    state=${ask%%,*}
    state=${state^^}
    state=${state%_VERT}
    wmctrl -i -r "$MAIN_WIN" -b "add,$ask" || fail "wmctrl could not ask for $ask"
    waitForViewer 10 "$ask to end whole: '$(windowStates)', window at '$(windowGeometry "$MAIN_WIN")'" \
        stateEnded "$state"
    sleep 0.5
    stateEnded "$state" ||
        fail "after $ask: '$(windowStates)', window at '$(windowGeometry "$MAIN_WIN")', expected '$x $y $w $h'"
    log "$ask ended: window at $x,$y ${w}x$h"
done
expectRunning
pass "under $manager, ${asks[*]} asked from outside end whole, the window ${w}x$h at $x,$y"
