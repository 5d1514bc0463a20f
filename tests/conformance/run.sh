#!/bin/bash
# run.sh CASE LAYER_PROGRAM WINDOWS_PROGRAM [SCREEN] [openbox]
#
# Runs one conformance program twice at the same time: LAYER_PROGRAM, built
# on our X11 layer, and WINDOWS_PROGRAM, the same source built with
# mingw-w64, under Wine. Each runs on its own Xvfb of the same SCREEN
# (WIDTHxHEIGHTxDEPTH, 1920x1080x24 unless told, or "monitors": an Xorg of
# two monitors, as MONITORS lays them out), with openbox on both when asked. The case's input, below, goes to both through XTEST with the
# pointer over the window, and the two logs are then compared row by row
# (compare.awk). WINE_PREFIX_DIR names the Wine prefix to use.
set -u
CASE=${1:?usage: $0 CASE LAYER_PROGRAM WINDOWS_PROGRAM [SCREEN] [openbox]}
LAYER_PROGRAM=$2
WINDOWS_PROGRAM=$3
SCREEN=${4:-1920x1080x24}
WM=${5:-}
# Both programs learn that a window manager frames their windows.
if [ -n "$WM" ]; then
    export CONFORMANCE_WINDOW_MANAGER=$WM
fi
# The primary first: a 1080-high monitor below another one.
MONITORS=${MONITORS:-1920x1080+0+1080 1920x1080+0+0}
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$HERE/../..
SCRATCH_DIR=$(mktemp -d -t conformance.XXXXXX)
. "$ROOT/tools/xserver.sh"
. "$ROOT/tools/wine.sh"
: "${WINE_PREFIX_DIR:?WINE_PREFIX_DIR names the Wine prefix}"
CLOSE_WINDOW=${CLOSE_WINDOW:-}
WAIT_SECONDS=${WAIT_SECONDS:-30}
SIDES="layer wine"
TITLE=conformance

declare -A SERVER_PID_OF=() DISPLAY_OF=() PROGRAM_PID_OF=() OPENBOX_PID_OF=() STATUS_OF=()
declare -A WINDOW_OF=() ORIGIN_X_OF=() ORIGIN_Y_OF=()
SIDE="" LOG="" NOTES=""

cleanup() {
    local status=$? side
    if [ "$status" -ne 0 ]; then
        for side in $SIDES; do
            [ -s "$SCRATCH_DIR/$side/stderr" ] && { log "$side stderr:"; sed 's/^/    /' "$SCRATCH_DIR/$side/stderr" >&2; }
            [ -f "$SCRATCH_DIR/$side/conformance.log" ] &&
                { log "$side log:"; sed 's/^/    /' "$SCRATCH_DIR/$side/conformance.log" "$SCRATCH_DIR/$side/notes" >&2; }
        done
    fi
    for side in $SIDES; do
        stopProcess "${PROGRAM_PID_OF[$side]:-}"
    done
    # One wineserver serves the prefix; the next test may use another screen.
    [ -n "${WINEPREFIX:-}" ] && stopWineServer
    for side in $SIDES; do
        stopProcess "${OPENBOX_PID_OF[$side]:-}"
        stopProcess "${SERVER_PID_OF[$side]:-}"
    done
    kill "$WATCHDOG_PID" 2>/dev/null
    rm -rf "$SCRATCH_DIR"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'log "FAIL: the case ran out of time or was stopped"; exit 143' TERM
startWatchdog "${CASE_SECONDS:-150}"

# --- the two sides ----------------------------------------------------------------

# onSide SIDE: what follows talks to that side's server and log.
onSide() {
    SIDE=$1
    export DISPLAY=${DISPLAY_OF[$SIDE]:-}
    LOG=$SCRATCH_DIR/$SIDE/conformance.log
    NOTES=$SCRATCH_DIR/$SIDE/notes
}

# both COMMAND...: runs COMMAND on one side, then on the other.
both() {
    local side
    for side in $SIDES; do
        onSide "$side"
        "$@" || fail "$SIDE: $*"
    done
}

# startServer: the side's Xvfb of SCREEN, with openbox when asked; their
# files in the side's folder.
startServer() {
    local width height depth
    SERVER_DIR=$SCRATCH_DIR/$SIDE
    mkdir -p "$SERVER_DIR"
    : >"$SERVER_DIR/notes"
    if [ "$SCREEN" = monitors ]; then
        startXorgMonitors $MONITORS
        SERVER_PID_OF[$SIDE]=$XORG_PID
    else
        IFS=x read -r width height depth <<<"$SCREEN"
        startXvfb "$width" "$height" "${depth:-24}"
        SERVER_PID_OF[$SIDE]=$XVFB_PID
    fi
    DISPLAY_OF[$SIDE]=$DISPLAY
    log "$SIDE: on $DISPLAY"
    # A case may need a keyboard layout of its own (case_layout_NAME).
    local layout=case_layout_$CASE
    if [ -n "${!layout:-}" ]; then
        setxkbmap -layout "${!layout}" || fail "$SIDE: setxkbmap -layout ${!layout} failed"
    fi
    onSide "$SIDE"
    if [ "$WM" = openbox ]; then
        startOpenbox
        OPENBOX_PID_OF[$SIDE]=$OPENBOX_PID
    fi
    SERVER_DIR=""
}

startProgram() {
    local dir=$SCRATCH_DIR/$SIDE
    if [ "$SIDE" = layer ]; then
        (cd "$dir" && exec "$LAYER_PROGRAM") >"$dir/stdout" 2>"$dir/stderr" &
    else
        (cd "$dir" && exec wine "$WINDOWS_PROGRAM") >"$dir/stdout" 2>"$dir/stderr" &
    fi
    PROGRAM_PID_OF[$SIDE]=$!
    log "$SIDE: program ${PROGRAM_PID_OF[$SIDE]}"
}

programExited() { ! processRunning "${PROGRAM_PID_OF[$SIDE]}"; }

# waitForExit: the program's exit status goes into the notes.
waitForExit() {
    waitFor "$WAIT_SECONDS" "the $SIDE program to exit" programExited
    wait "${PROGRAM_PID_OF[$SIDE]}"
    STATUS_OF[$SIDE]=$?
    PROGRAM_PID_OF[$SIDE]=""
    note "exit status ${STATUS_OF[$SIDE]}"
}

# --- what the runner sees and does --------------------------------------------

# note ROW: a row of the runner's own, compared after the program's log.
note() { echo "$*" >>"$NOTES"; }

rowCount() {
    local count
    count=$(grep -c -E -- "$1" "$LOG" 2>/dev/null)
    echo "${count:-0}"
}
hasRows() {
    [ "$(rowCount "$1")" -ge "$2" ] && return 0
    [ -z "${PROGRAM_PID_OF[$SIDE]:-}" ] || processRunning "${PROGRAM_PID_OF[$SIDE]}" ||
        fail "$SIDE: the program ended before '$1' came"
    return 1
}

# waitRow PATTERN [COUNT]: until the log holds COUNT rows (1 unless told)
# matching the extended regular expression PATTERN.
waitRow() {
    waitFor "$WAIT_SECONDS" "$SIDE: ${2:-1} x '$1' in the log" hasRows "$1" "${2:-1}"
}

lastRow() { tail -n 1 "$LOG"; }

# windowsTitled TITLE: viewable windows whose name is exactly TITLE.
windowsTitled() {
    local w
    for w in $(xwininfo -root -tree 2>/dev/null | grep -o '^ *0x[0-9a-f]*' | tr -d ' '); do
        if xwininfo -id "$w" 2>/dev/null | grep -q 'Map State: IsViewable' &&
            { [ "$(xprop -id "$w" -notype _NET_WM_NAME 2>/dev/null)" = "_NET_WM_NAME = \"$1\"" ] ||
                [ "$(xprop -id "$w" -notype WM_NAME 2>/dev/null)" = "WM_NAME = \"$1\"" ]; }; then
            echo "$w"
        fi
    done
}
windowShown() { FOUND=$(windowsTitled "$1" | head -n 1); [ -n "$FOUND" ]; }

# findWindow [TITLE]: the side's window (the case window unless told), its
# client area's origin on the screen in ORIGIN_X_OF and ORIGIN_Y_OF.
findWindow() {
    local x y w h
    waitFor "$WAIT_SECONDS" "$SIDE: a window '${1:-$TITLE}'" windowShown "${1:-$TITLE}"
    WINDOW_OF[$SIDE]=$FOUND
    read -r x y w h <<<"$(windowGeometry "$FOUND")"
    ORIGIN_X_OF[$SIDE]=$x ORIGIN_Y_OF[$SIDE]=$y
}

# moveTo X Y: the pointer to client point X, Y of the side's window.
moveTo() { xdotool mousemove $((ORIGIN_X_OF[$SIDE] + $1)) $((ORIGIN_Y_OF[$SIDE] + $2)); }

# keys KEY...: xdotool key names, typed through XTEST.
keys() { xdotool key --delay 40 "$@"; }

# --- the cases -------------------------------------------------------------------

# Each case_NAME runs once both programs are started; it drives them and
# waits for both to exit.

source "$HERE/cases.sh"

# --- the run -----------------------------------------------------------------------

declare -F "case_$CASE" >/dev/null || fail "no case '$CASE'"
useWinePrefix "$WINE_PREFIX_DIR"
for side in $SIDES; do
    onSide "$side"
    startServer
done
both startProgram
"case_$CASE"
both waitForExit

for side in $SIDES; do
    cat "$SCRATCH_DIR/$side/conformance.log" "$SCRATCH_DIR/$side/notes" >"$SCRATCH_DIR/$side.rows" 2>/dev/null
done
# CONFORMANCE_LOGS=FOLDER keeps both logs of the case there.
if [ -n "${CONFORMANCE_LOGS:-}" ]; then
    mkdir -p "$CONFORMANCE_LOGS"
    cp "$SCRATCH_DIR/layer.rows" "$CONFORMANCE_LOGS/$CASE${WM:+-$WM}.layer"
    cp "$SCRATCH_DIR/wine.rows" "$CONFORMANCE_LOGS/$CASE${WM:+-$WM}.wine"
fi
awk -f "$HERE/compare.awk" "$SCRATCH_DIR/layer.rows" "$SCRATCH_DIR/wine.rows" >"$SCRATCH_DIR/comparison" 2>&1
result=$?
cat "$SCRATCH_DIR/comparison" >&2
[ "$result" -eq 0 ] || fail "case $CASE: our layer and Wine disagree"
log "PASS: case $CASE ($SCREEN${WM:+, $WM})"
