#!/bin/bash
# primary_monitor.sh VIEWER WIDTHxHEIGHT MONITOR...: on a screen of RandR 1.5
# monitors only (xrandr --setmonitor, as Xvfb allows; no output describes
# them), each MONITOR given as NAME:WIDTHxHEIGHT+X+Y, "*" before the name of
# the primary one: as on Windows, screen (0, 0) is the primary monitor's
# top-left corner and the screen height is the primary's, so the window opens
# at the primary's corner with a side of 80 % of its height, and the notice
# is centred on the primary.
. "$(dirname "$0")/lib.sh"
screen=${1:?usage: $0 VIEWER WIDTHxHEIGHT MONITOR...}
shift

startXvfb "${screen%x*}" "${screen#*x}"
primary=""
for monitor in "$@"; do
    name=${monitor%%:*} geometry=${monitor#*:}
    read -r w h x y <<<"$(tr 'x+' '  ' <<<"$geometry")"
    xrandr --setmonitor "$name" "$w/300x$h/200+$x+$y" none || fail "xrandr --setmonitor $monitor failed"
    case $name in \**) primary="$x $y $w $h" ;; esac
done
[ -n "$primary" ] || fail "no monitor is marked primary"
log "monitors: $(xrandr --listmonitors | tail -n +2 | tr -s ' ' | tr '\n' ';')"
read -r px py pw ph <<<"$primary"

startViewer
waitForNotice
read -r nx ny nw nh <<<"$(windowGeometry "$NOTICE_WIN")"
dx=$((2 * nx + nw - 2 * px - pw)) dy=$((2 * ny + nh - 2 * py - ph))
[ "${dx#-}" -le 2 ] && [ "${dy#-}" -le 2 ] ||
    fail "the notice at '$nx $ny $nw $nh' is not centred on the primary monitor '$primary'"
pressKey "$NOTICE_WIN" Return
waitForMainWindow
side=$((ph * 8 / 10))
expectGeometry "$MAIN_WIN" "$px $py $side $side"
pressKey "$MAIN_WIN" Escape
expectExitStatus 0
pass "primary '$primary' of $*: notice centred on it, window '$px $py $side $side'"
