# Shared parts of the end-to-end tests, sourced by each test script:
#
#   . "$(dirname "$0")/lib.sh"     # takes the viewer executable off $1
#
# Every test gets a private Xvfb on a free display and a scratch folder; the
# EXIT trap ends whatever the test started (viewer, openbox, Xvfb) and
# removes the folder, on success and failure alike.

set -u

VIEWER=${1:?usage: $0 VIEWER [ARGS...]}
shift
# The Xlib helper that asks a window to close; CMake passes its path.
CLOSE_WINDOW=${CLOSE_WINDOW:-$(dirname "$VIEWER")/tests/e2e/close_window}

MAIN_TITLE=" soft by Quellmar"
NOTICE_CAPTION=" Soft by Quellmar  "

E2E_DIR=$(mktemp -d -t viewer-e2e.XXXXXX)
SCRATCH_DIR=$E2E_DIR
. "$(dirname "${BASH_SOURCE[0]}")/../../tools/xserver.sh"
XVFB_PID=""
OPENBOX_PID=""
VIEWER_PID=""
VIEWER_STATUS=""
NOTICE_WIN=""
MAIN_WIN=""

# Default deadline of the waits, in seconds; llvmpipe on a busy machine can
# take a while for the first frame.
WAIT_SECONDS=${WAIT_SECONDS:-20}
# The whole test's deadline. It ends the test through the EXIT trap before
# CTest's TIMEOUT would kill the script and leave its Xvfb behind.
TEST_SECONDS=${TEST_SECONDS:-100}

cleanup() {
    local status=$?
    if [ "$status" -ne 0 ]; then
        if [ -s "$E2E_DIR/viewer.stderr" ]; then
            log "viewer stderr:"
            sed 's/^/    /' "$E2E_DIR/viewer.stderr" >&2
        fi
        if [ -n "$XVFB_PID" ] && processRunning "$XVFB_PID"; then
            log "windows:"
            xwininfo -root -tree 2>/dev/null | sed 's/^/    /' >&2
        fi
    fi
    stopProcess "$VIEWER_PID"
    stopProcess "$OPENBOX_PID"
    stopProcess "$XVFB_PID"
    kill "$WATCHDOG_PID" 2>/dev/null
    rm -rf "$E2E_DIR"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'log "FAIL: the test ran out of time or was stopped"; exit 143' TERM
(
    trap 'kill "$sleeper" 2>/dev/null; wait "$sleeper"; exit 0' TERM
    sleep "$TEST_SECONDS" &
    sleeper=$!
    wait "$sleeper" && kill -TERM $$
) >/dev/null 2>&1 &
WATCHDOG_PID=$!

pass() {
    log "PASS: $*"
}

wmRunning() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

# startOpenbox: a window manager with its stock configuration (none of the
# user's), ready once it has claimed the screen.
startOpenbox() {
    mkdir -p "$E2E_DIR/config"
    XDG_CONFIG_HOME="$E2E_DIR/config" openbox --sm-disable >"$E2E_DIR/openbox.log" 2>&1 &
    OPENBOX_PID=$!
    waitFor 10 "openbox to manage the screen" wmRunning
    log "openbox $OPENBOX_PID"
}

# shellcheck disable=SC2120  # the arguments are optional
# startViewer [ENV=VALUE...]: starts the viewer in the background, its
# output kept in the scratch folder; VIEWER_PID is its process id.
startViewer() {
    env "$@" "$VIEWER" >"$E2E_DIR/viewer.stdout" 2>"$E2E_DIR/viewer.stderr" &
    VIEWER_PID=$!
    log "viewer $VIEWER_PID"
}

viewerExited() { ! processRunning "$VIEWER_PID"; }

# shellcheck disable=SC2120
# waitForExit [SECONDS]: waits for the viewer to end and sets VIEWER_STATUS
# to its exit status (128 + signal number when a signal ended it).
waitForExit() {
    waitFor "${1:-$WAIT_SECONDS}" "the viewer to exit" viewerExited
    wait "$VIEWER_PID"
    VIEWER_STATUS=$?
    VIEWER_PID=""
    log "viewer exited with status $VIEWER_STATUS"
}

expectExitStatus() {
    local expected=$1
    waitForExit
    [ "$VIEWER_STATUS" -eq "$expected" ] || fail "exit status $VIEWER_STATUS, expected $expected"
}

expectRunning() {
    processRunning "$VIEWER_PID" || fail "the viewer is no longer running"
}

viewerStderr() { cat "$E2E_DIR/viewer.stderr"; }

# --- windows -----------------------------------------------------------------

# allWindows: the id of every window on the screen, frames and clients alike.
allWindows() {
    xwininfo -root -tree 2>/dev/null | grep -o '^ *0x[0-9a-f]*' | tr -d ' '
}

# windowProperty WINDOW NAME: the value of a string property without its
# quotes, or nothing (and failure) when the window lacks it.
windowProperty() {
    local line
    line=$(xprop -id "$1" -notype "$2" 2>/dev/null) || return 1
    case $line in
        *' = "'*) ;;
        *) return 1 ;;
    esac
    line=${line#*= \"}
    printf '%s\n' "${line%\"}"
}

windowPid() {
    xprop -id "$1" -notype _NET_WM_PID 2>/dev/null | sed -n 's/^_NET_WM_PID = \([0-9]*\)$/\1/p'
}

# windowTitle WINDOW: _NET_WM_NAME, or WM_NAME where that is missing.
windowTitle() {
    windowProperty "$1" _NET_WM_NAME || windowProperty "$1" WM_NAME
}

# windowsOfPid PID: the windows whose _NET_WM_PID is PID.
windowsOfPid() {
    local w
    for w in $(allWindows); do
        [ "$(windowPid "$w")" = "$1" ] && echo "$w"
    done
    return 0
}

# windowsTitled TITLE: the windows whose WM_NAME or _NET_WM_NAME is exactly TITLE.
windowsTitled() {
    local w
    for w in $(allWindows); do
        if [ "$(windowProperty "$w" _NET_WM_NAME)" = "$1" ] ||
            [ "$(windowProperty "$w" WM_NAME)" = "$1" ]; then
            echo "$w"
        fi
    done
    return 0
}

windowViewable() {
    xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'
}

# viewableWindowTitled TITLE: prints the first viewable window of that title.
viewableWindowTitled() {
    local w
    for w in $(windowsTitled "$1"); do
        if windowViewable "$w"; then
            echo "$w"
            return 0
        fi
    done
    return 1
}

# frameOf WINDOW: the child of the root that holds WINDOW, which is the
# window manager's frame under one and WINDOW itself without.
frameOf() {
    local window=$1 parent root
    root=$(xwininfo -root | sed -n 's/^xwininfo: Window id: \(0x[0-9a-f]*\).*/\1/p')
    while parent=$(xwininfo -tree -id "$window" 2>/dev/null |
        sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p') &&
        [ -n "$parent" ] && [ "$parent" != "$root" ]; do
        window=$parent
    done
    echo "$window"
}

windowGone() { ! xwininfo -id "$1" >/dev/null 2>&1 || ! windowViewable "$1"; }

# windowGeometry WINDOW: "X Y WIDTH HEIGHT" of its drawing area, X and Y
# relative to the screen.
windowGeometry() {
    xwininfo -id "$1" 2>/dev/null | awk '
        /Absolute upper-left X:/ { x = $NF }
        /Absolute upper-left Y:/ { y = $NF }
        /^ *Width:/ { w = $NF }
        /^ *Height:/ { h = $NF }
        END { if (w == "") exit 1; print x, y, w, h }'
}

# windowHasGeometry WINDOW "X Y WIDTH HEIGHT": "*" matches any value.
windowHasGeometry() {
    local have want i
    read -r -a have <<<"$(windowGeometry "$1")"
    read -r -a want <<<"$2"
    [ "${#have[@]}" -eq 4 ] || return 1
    for i in 0 1 2 3; do
        [ "${want[$i]}" = "*" ] || [ "${want[$i]}" = "${have[$i]}" ] || return 1
    done
}

expectGeometry() {
    local window=$1 expected=$2
    windowHasGeometry "$window" "$expected" ||
        fail "window $window at '$(windowGeometry "$window")' (x y w h), expected '$expected'"
}

# waitForNotice: the startup notice, in NOTICE_WIN.
waitForNotice() {
    waitFor "$WAIT_SECONDS" "the notice '$NOTICE_CAPTION'" noticeShown
    log "notice $NOTICE_WIN"
}
noticeShown() { NOTICE_WIN=$(viewableWindowTitled "$NOTICE_CAPTION"); }

# waitForMainWindow: the viewer's window, in MAIN_WIN.
waitForMainWindow() {
    waitFor "$WAIT_SECONDS" "the window '$MAIN_TITLE'" mainWindowShown
    log "main window $MAIN_WIN"
}
mainWindowShown() { MAIN_WIN=$(viewableWindowTitled "$MAIN_TITLE"); }

# openViewer: starts the viewer, dismisses the notice with Return and waits
# for the main window (MAIN_WIN).
openViewer() {
    startViewer
    waitForNotice
    pressKey "$NOTICE_WIN" Return
    waitForMainWindow
}

# --- input -------------------------------------------------------------------

# pressKey WINDOW KEY...: gives WINDOW the keyboard focus and types the keys
# (xdotool names: Return, Escape, shift+f) through XTEST, as a user would.
pressKey() {
    local window=$1
    shift
    xdotool windowfocus "$window" 2>/dev/null
    xdotool key --delay 50 "$@"
}

# politeClose WINDOW: a WM_DELETE_WINDOW request, as a close box sends.
politeClose() {
    "$CLOSE_WINDOW" "$1" || fail "could not send WM_DELETE_WINDOW to $1"
}

# drag X0 Y0 X1 Y1 [STEPS]: left-button drag in screen coordinates.
drag() {
    local x0=$1 y0=$2 x1=$3 y1=$4 steps=${5:-8} i
    xdotool mousemove "$x0" "$y0" mousedown 1
    for i in $(seq "$steps"); do
        xdotool mousemove $((x0 + (x1 - x0) * i / steps)) $((y0 + (y1 - y0) * i / steps))
        sleep 0.02
    done
    xdotool mouseup 1
}

# --- pictures ----------------------------------------------------------------

# screenshot FILE: the whole screen as an image (format from FILE's suffix).
screenshot() {
    import -window root -depth 8 "$1"
}

# pixelColour X Y: the screen's colour at X, Y as RRGGBB (lower case hex).
pixelColour() {
    import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null |
        sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | head -n 1 | tr 'A-F' 'a-f'
}

# regionChecksum X Y WIDTH HEIGHT: a checksum of the raw pixels of a screen
# area; two frames differ when their checksums do.
regionChecksum() {
    import -window root -crop "$3x$4+$1+$2" -depth 8 rgb:- 2>/dev/null | md5sum | cut -d' ' -f1
}

# --- processor time -----------------------------------------------------------

# cpuTicks PID: user plus system time of the process, in clock ticks
# (getconf CLK_TCK of them a second).
cpuTicks() {
    # The command name in field 2 may hold blanks; count from after its ')'.
    sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'
}

# cpuMilliseconds PID
cpuMilliseconds() {
    echo $(($(cpuTicks "$1") * 1000 / $(getconf CLK_TCK)))
}

# --- the viewer's picture -------------------------------------------------------

# The window's background without and with fog, as pixelColour prints them.
# shellcheck disable=SC2034  # used by the test scripts
BACKGROUND=804059
# shellcheck disable=SC2034
FOG_BACKGROUND=804040

# windowArea: reads MAIN_WIN's drawing area on the screen into WIN_X, WIN_Y,
# WIN_W and WIN_H, and its middle into WIN_CX and WIN_CY. Call it in the
# script itself once the window is there: a subshell's values are lost.
WIN_X="" WIN_Y="" WIN_W="" WIN_H="" WIN_CX="" WIN_CY=""
# shellcheck disable=SC2034  # WIN_CX and WIN_CY are for the test scripts
windowArea() {
    [ -n "$WIN_W" ] && return 0
    read -r WIN_X WIN_Y WIN_W WIN_H <<<"$(windowGeometry "$MAIN_WIN")"
    [ -n "$WIN_H" ] || fail "no geometry for window $MAIN_WIN"
    WIN_CX=$((WIN_X + WIN_W / 2)) WIN_CY=$((WIN_Y + WIN_H / 2))
}

# grabWindow FORMAT: MAIN_WIN's pixels on stdout (FORMAT: rgb, miff, png...).
grabWindow() {
    windowArea
    import -window root -crop "${WIN_W}x${WIN_H}+${WIN_X}+${WIN_Y}" -depth 8 "$1:-" 2>/dev/null
}

# cornerColours: the colours of MAIN_WIN's four corner pixels, on one line.
cornerColours() {
    windowArea
    local r=$((WIN_W - 1)) b=$((WIN_H - 1))
    grabWindow miff | convert - \
        -format "%[hex:u.p{0,0}] %[hex:u.p{$r,0}] %[hex:u.p{0,$b}] %[hex:u.p{$r,$b}]" info: |
        tr 'A-F' 'a-f'
}

# cornersAre COLOUR: true when all four corners show COLOUR (RRGGBB); the
# colours seen are left in CORNERS.
CORNERS=""
cornersAre() {
    CORNERS=$(cornerColours)
    [ "$CORNERS" = "$1 $1 $1 $1" ]
}

# waitForBackground COLOUR: until the corners show COLOUR, which is the
# background as long as the solid stays clear of them.
waitForBackground() {
    local deadline=$((SECONDS + WAIT_SECONDS))
    until cornersAre "$1"; do
        [ "$SECONDS" -lt "$deadline" ] ||
            fail "background not #$1 after ${WAIT_SECONDS}s: corners $CORNERS"
        sleep 0.1
    done
}

# coverage COLOUR: the share (0 to 1) of MAIN_WIN's pixels that are not COLOUR.
coverage() {
    grabWindow miff | convert - -fill white +opaque "#$1" -fill black -opaque "#$1" \
        -format '%[fx:mean]' info:
}

# pictureChecksum: a checksum of MAIN_WIN's pixels.
pictureChecksum() { grabWindow rgb | md5sum | cut -d' ' -f1; }

# PICTURE: the checksum the last of the waits below saw.
PICTURE=""

pictureDiffers() {
    PICTURE=$(pictureChecksum)
    [ "$PICTURE" != "$1" ]
}

# waitForPictureChange SUM [WHAT]: until the picture's checksum is not SUM.
waitForPictureChange() {
    waitFor "$WAIT_SECONDS" "${2:-the picture to change}" pictureDiffers "$1"
}

# pictureStill: the picture is the same twice, a second apart.
pictureStill() {
    local first
    first=$(pictureChecksum)
    sleep 1
    PICTURE=$(pictureChecksum)
    [ "$PICTURE" = "$first" ]
}

# shellcheck disable=SC2120  # the argument is optional
# waitForStill [WHAT]: until nothing is drawn for a second; PICTURE is then
# the still picture.
waitForStill() {
    waitFor "$WAIT_SECONDS" "${1:-the picture to stand still}" pictureStill
}

# expectSpinning [ROUNDS]: the picture changes ROUNDS times (4 unless told)
# in a row, half a second or more apart, so frames go on being drawn. Each
# change may take a few seconds on a loaded machine, but a single late frame
# cannot pass for a spin.
expectSpinning() {
    local rounds=${1:-4} i last
    last=$(pictureChecksum)
    for i in $(seq "$rounds"); do
        sleep 0.5
        waitFor 5 "change $i of $rounds of a spinning picture" pictureDiffers "$last"
        last=$PICTURE
    done
}

# expectIdle SECONDS MAX_TICKS: the viewer uses at most MAX_TICKS clock ticks
# of processor time over SECONDS.
expectIdle() {
    local seconds=$1 most=$2 before used
    before=$(cpuTicks "$VIEWER_PID")
    sleep "$seconds"
    expectRunning
    used=$(($(cpuTicks "$VIEWER_PID") - before))
    [ "$used" -le "$most" ] ||
        fail "the viewer used $used ticks (of $(getconf CLK_TCK) a second) over ${seconds}s, at most $most allowed"
    log "idle: $used ticks over ${seconds}s"
}

# --- more input -------------------------------------------------------------------

# click X Y: left-button press and release at one pixel, no motion between.
click() {
    xdotool mousemove "$1" "$2" mousedown 1 mouseup 1
}

# typeKeys DELAY_MS WINDOW KEY...: as pressKey, DELAY_MS between the keys.
typeKeys() {
    local delay=$1 window=$2
    shift 2
    xdotool windowfocus "$window" 2>/dev/null
    xdotool key --delay "$delay" "$@"
}

# escapeQuitsWithin MILLISECONDS: Escape ends the viewer with status 0 within
# that time of the key.
escapeQuitsWithin() {
    local limit=$1 start
    start=$(date +%s%3N)
    pressKey "$MAIN_WIN" Escape
    while processRunning "$VIEWER_PID"; do
        [ $(($(date +%s%3N) - start)) -le "$limit" ] ||
            fail "the viewer still runs $limit ms after Escape"
        sleep 0.02
    done
    log "exited $(($(date +%s%3N) - start)) ms after Escape"
    expectExitStatus 0
}
