#!/bin/bash
# primary_monitor.sh VIEWER SERVER MONITOR...: a screen of monitors, each
# MONITOR given as WIDTHxHEIGHT+X+Y, "*" before the primary one, on one of
# two kinds of SERVER:
#   xvfb   RandR 1.5 monitors only (xrandr --setmonitor, as Xvfb allows): no
#          output describes them
#   xorg   Xorg's dummy driver, one RandR output per monitor, in the order
#          given (startXorgMonitors)
# As on Windows, screen (0, 0) is the primary monitor's top-left corner and
# the screen height is the primary's, so the notice's whole window (its X
# window inside a dialog's frame, with no window manager) is centred on the
# primary, and after Return the window opens at the primary's corner with an
# outer side of 80 % of its height; Escape then ends the viewer with status 0.
# Every check is made and reported, the later ones also when an earlier one
# fails, so one run shows all that is wrong with a layout.
. "$(dirname "$0")/lib.sh"
server=${1:?usage: $0 VIEWER xvfb|xorg MONITOR...}
shift
[ "$#" -gt 0 ] || fail "no monitors given"

primary="" right=0 bottom=0
for monitor in "$@"; do
    IFS='x+' read -r w h x y <<<"${monitor#\*}"
    right=$((right > x + w ? right : x + w))
    bottom=$((bottom > y + h ? bottom : y + h))
    case $monitor in \**) primary="$x $y $w $h" ;; esac
done
[ -n "$primary" ] || fail "no monitor is marked primary"
read -r px py pw ph <<<"$primary"

case $server in
xvfb)
    startXvfb "$right" "$bottom"
    n=0
    for monitor in "$@"; do
        IFS='x+' read -r w h x y <<<"${monitor#\*}"
        name=MONITOR$n
        case $monitor in \**) name="*$name" ;; esac
        xrandr --setmonitor "$name" "$w/300x$h/200+$x+$y" none || fail "xrandr --setmonitor $monitor failed"
        n=$((n + 1))
    done
    ;;
xorg) startXorgMonitors "$@" ;;
*) fail "no server '$server': xvfb or xorg" ;;
esac
log "monitors: $(xrandr --listmonitors | tail -n +2 | tr -s ' ' | tr '\n' ';')"

WRONG=0
wrong() {
    log "WRONG: $*"
    WRONG=$((WRONG + 1))
}

startViewer
waitForNotice
read -r nx ny nw nh <<<"$(noticeWindowRectangle "$DIALOG_FRAME")"
log "notice's window at '$nx $ny $nw $nh'"
dx=$((2 * nx + nw - 2 * px - pw)) dy=$((2 * ny + nh - 2 * py - ph))
[ "${dx#-}" -le 2 ] && [ "${dy#-}" -le 2 ] ||
    wrong "the notice's window at '$nx $ny $nw $nh' is not centred on the primary monitor '$primary'"
pressKey "$NOTICE_WIN" Return
waitForMainWindow
side=$((ph * 8 / 10))
client=$(clientGeometryOf "$px $py $side $side")
log "main window at '$(windowGeometry "$MAIN_WIN")'"
windowHasGeometry "$MAIN_WIN" "$client" ||
    wrong "window $MAIN_WIN at '$(windowGeometry "$MAIN_WIN")', expected the client area '$client'" \
        "of the outer rectangle '$px $py $side $side'"
pressKey "$MAIN_WIN" Escape
waitForExit
[ "$VIEWER_STATUS" -eq 0 ] || wrong "exit status $VIEWER_STATUS after Escape, expected 0"
[ "$WRONG" -eq 0 ] || fail "on $server with monitors $*: the checks marked WRONG above"
pass "$server, primary '$primary' of $*: notice centred on it, window's outer rectangle '$px $py $side $side'"
