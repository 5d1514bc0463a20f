#!/bin/bash
# no_display.sh VIEWER CASE: where no window system can be reached, the
# program exits with status 1 and one line on stderr, which names each
# window system it tried.
#   unset      DISPLAY unset, no compositor named: both named
#   missing    DISPLAY naming a display where no server runs: both named
#   neither    WAYLAND_DISPLAY naming no compositor, DISPLAY unset: both named
#   forced     QUELLMAR_VIEWER_BACKEND=wayland with no compositor: Wayland only
#   unknown    QUELLMAR_VIEWER_BACKEND naming no window system
. "$(dirname "$0")/lib.sh"
how=$1

# A display number far above those Xvfb -displayfd hands out, checked to
# have no server; a socket path where nothing listens.
display=":$((6000 + $$ % 1000))"
! xdpyinfo -display "$display" >/dev/null 2>&1 || fail "a server answers on $display"
socket="$E2E_DIR/no-compositor"
names="Wayland X11"
case $how in
    unset) startViewer -u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_SOCKET ;;
    missing) startViewer -u WAYLAND_DISPLAY -u WAYLAND_SOCKET DISPLAY="$display" ;;
    neither) startViewer -u DISPLAY -u WAYLAND_SOCKET WAYLAND_DISPLAY="$socket" ;;
    forced)
        names="$socket"
        startViewer DISPLAY="$display" WAYLAND_DISPLAY="$socket" QUELLMAR_VIEWER_BACKEND=wayland
        ;;
    unknown)
        names="QUELLMAR_VIEWER_BACKEND=mir wayland x11"
        startViewer QUELLMAR_VIEWER_BACKEND=mir
        ;;
    *) fail "unknown case: $how" ;;
esac

expectExitStatus 1
lines=$(awk 'END { print NR }' "$E2E_DIR/viewer.stderr")
[ "$lines" -eq 1 ] || fail "stderr holds $lines line(s), expected one: '$(viewerStderr)'"
for name in $names; do
    grep -qF -- "$name" "$E2E_DIR/viewer.stderr" || fail "the line does not name $name: '$(viewerStderr)'"
done
if [ "$how" = forced ]; then
    ! grep -q X11 "$E2E_DIR/viewer.stderr" || fail "X11 was tried though Wayland was forced: '$(viewerStderr)'"
fi
pass "no window system ($how): status 1, '$(viewerStderr)'"
