# Shared parts of the end-to-end tests, sourced by each test script:
#
#   . "$(dirname "$0")/lib.sh"     # takes the program to run off $1
#
# The program is build/viewer or viewer.exe; PROGRAM_KIND says how to run it:
#   linux   the program itself (the default, unless its name ends in .exe)
#   wine    under Wine, in the prefix WINE_PREFIX (made there once if new);
#           the default for a name ending in .exe
# Every test gets a private Xvfb (or Xorg, for monitors of their own) on a
# free display and a scratch folder (tools/xserver.sh: the X server, openbox,
# the watchdog, window geometry); the EXIT trap ends whatever the test started
# (viewer, openbox, the prefix's wineserver, the X server) and removes the
# folder, on success and failure alike.

set -u

VIEWER=${1:?usage: $0 PROGRAM [ARGS...]}
shift
case ${PROGRAM_KIND:-} in
    linux | wine) ;;
    "") case $VIEWER in *.exe) PROGRAM_KIND=wine ;; *) PROGRAM_KIND=linux ;; esac ;;
    *) echo "PROGRAM_KIND must be linux or wine, not '$PROGRAM_KIND'" >&2; exit 2 ;;
esac
# Kept apart from PROGRAM_KIND, which may live only while this file is read
# (PROGRAM_KIND=wine . lib.sh ...).
VIEWER_KIND=$PROGRAM_KIND
# The Xlib helper that asks a window to close; CMake passes its path.
CLOSE_WINDOW=${CLOSE_WINDOW:-$(dirname "$VIEWER")/tests/e2e/close_window}

# On X the program is an X client, as under an X desktop: no Wayland
# compositor is named to it (tests/e2e/wayland/lib.sh gives it one instead).
[ -z "${E2E_COMPOSITOR:-}" ] && unset WAYLAND_DISPLAY WAYLAND_SOCKET

E2E_DIR=$(mktemp -d -t viewer-e2e.XXXXXX)
SCRATCH_DIR=$E2E_DIR
. "$(dirname "${BASH_SOURCE[0]}")/../../tools/xserver.sh"
. "$(dirname "${BASH_SOURCE[0]}")/../../tools/viewer_texts.sh"
if [ "$VIEWER_KIND" = wine ]; then
    # Wine takes only an absolute prefix.
    WINE_PREFIX=${WINE_PREFIX:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/build/wine-prefix}
    . "$(dirname "${BASH_SOURCE[0]}")/../../tools/wine.sh"
    # One wineserver serves a prefix and keeps the first X server it met:
    # tests that share a prefix run one at a time, and each ends the server.
    useWinePrefix "$WINE_PREFIX"
fi
XVFB_PID=""
XORG_PID=""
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
# Set once a failure has shown the viewer's stderr, so it is not shown twice.
STDERR_SHOWN=0

cleanup() {
    local status=$?
    if [ "$status" -ne 0 ]; then
        if [ "$STDERR_SHOWN" -eq 0 ] && [ -s "$E2E_DIR/viewer.stderr" ]; then
            log "viewer stderr:"
            sed 's/^/    /' "$E2E_DIR/viewer.stderr" >&2
        fi
        if { [ -n "$XVFB_PID" ] && processRunning "$XVFB_PID"; } ||
            { [ -n "$XORG_PID" ] && processRunning "$XORG_PID"; }; then
            log "windows:"
            xwininfo -root -tree 2>/dev/null | sed 's/^/    /' >&2
        fi
    fi
    stopProcess "$VIEWER_PID"
    [ "$VIEWER_KIND" = wine ] && stopWineServer
    stopProcess "$OPENBOX_PID"
    stopProcess "$WM_PID"
    stopProcess "$XVFB_PID"
    stopProcess "$XORG_PID"
    [ -n "${E2E_COMPOSITOR:-}" ] && stopWaylandHelpers
    kill "$WATCHDOG_PID" 2>/dev/null
    rm -rf "$E2E_DIR"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'log "FAIL: the test ran out of time or was stopped"; exit 143' TERM
startWatchdog "$TEST_SECONDS"

pass() {
    log "PASS: $*"
}

# shellcheck disable=SC2120  # the arguments are optional
# startViewer [ENV=VALUE...]: starts the viewer in the background, its
# output kept in the scratch folder; VIEWER_PID is its process id: the
# program's own under Wine as well (wine becomes viewer.exe, and returns its
# exit status).
startViewer() {
    local run=("$VIEWER")
    [ -f "$VIEWER" ] || fail "no program at $VIEWER"
    [ "$VIEWER_KIND" = wine ] && run=(wine "$VIEWER")
    env "$@" "${run[@]}" >"$E2E_DIR/viewer.stdout" 2>"$E2E_DIR/viewer.stderr" &
    VIEWER_PID=$!
    log "viewer $VIEWER_PID ($VIEWER_KIND)"
}

# programPid: the process that runs the viewer's code, for its processor
# time and memory: under Wine the one named after the .exe.
programPid() {
    local pid=$VIEWER_PID
    [ "$VIEWER_KIND" = wine ] && pid=$(programProcess "$VIEWER_PID" "$(basename "$VIEWER")")
    [ -n "$pid" ] || fail "no process of $(basename "$VIEWER") under $VIEWER_PID"
    echo "$pid"
}

viewerExited() { ! processRunning "$VIEWER_PID"; }

# reapViewer: the ended viewer's exit status into VIEWER_STATUS (128 + signal
# number when a signal ended it).
reapViewer() {
    wait "$VIEWER_PID"
    VIEWER_STATUS=$?
    VIEWER_PID=""
    log "viewer exited with status $VIEWER_STATUS"
}

# viewerStillRunning WHAT: the guard of the waits for something the viewer
# shows: fails at once, with the exit status and stderr, when the viewer has
# exited, since what it should show can no longer come.
viewerStillRunning() {
    [ -n "$VIEWER_PID" ] || return 0
    processRunning "$VIEWER_PID" && return 0
    reapViewer
    STDERR_SHOWN=1
    if [ -s "$E2E_DIR/viewer.stderr" ]; then
        log "viewer stderr:"
        sed 's/^/    /' "$E2E_DIR/viewer.stderr" >&2
        fail "the viewer exited with status $VIEWER_STATUS while waiting for $1 (its stderr above)"
    fi
    fail "the viewer exited with status $VIEWER_STATUS while waiting for $1, with nothing on stderr"
}

# waitForViewer SECONDS DESCRIPTION COMMAND...: waitFor, for something the
# running viewer shows.
waitForViewer() { WAIT_GUARD=viewerStillRunning waitFor "$@"; }

# shellcheck disable=SC2120
# waitForExit [SECONDS]: waits for the viewer to end and sets VIEWER_STATUS
# to its exit status (128 + signal number when a signal ended it).
waitForExit() {
    waitFor "${1:-$WAIT_SECONDS}" "the viewer to exit" viewerExited
    reapViewer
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

# The frame that Win32 puts around the viewer's client area (a
# WS_OVERLAPPEDWINDOW window), as "LEFT TOP RIGHT BOTTOM" in pixels, where the
# X window shows only the client area. Without a window manager both builds
# place the client area inside the outline of Win32's classic frame: a window
# created at (0, 0) with an outer side of 864 shows its client area at
# (4, 23), 856 x 837.
WIN32_FRAME="4 23 4 4"
# The fixed frame of a Win32 dialog (a message box) in the classic metrics:
# 3 on each side, and the caption. Without a window manager the notice's
# whole window is its X window grown by it.
DIALOG_FRAME="3 22 3 3"

# noticeWindowRectangle FRAME: "X Y WIDTH HEIGHT" of NOTICE_WIN's whole
# window, its X window grown by FRAME ("LEFT TOP RIGHT BOTTOM").
noticeWindowRectangle() {
    local x y w h left top right bottom
    read -r x y w h <<<"$(windowGeometry "$NOTICE_WIN")"
    read -r left top right bottom <<<"$1"
    echo "$((x - left)) $((y - top)) $((w + left + right)) $((h + top + bottom))"
}

# frameExtentsOf WINDOW: the frame a window manager states around WINDOW
# (_NET_FRAME_EXTENTS), as "LEFT TOP RIGHT BOTTOM"; fails where none does.
frameExtentsOf() {
    xprop -id "$1" -notype _NET_FRAME_EXTENTS 2>/dev/null |
        sed -n 's/^_NET_FRAME_EXTENTS = \([0-9]*\), \([0-9]*\), \([0-9]*\), \([0-9]*\)$/\1 \3 \2 \4/p' | grep .
}

# frameInUse WINDOW: the frame around WINDOW's client area: on our layer the
# window manager's where it states one, else Win32's; Wine takes Win32's off
# whatever frame a window manager draws.
frameInUse() {
    if [ "$VIEWER_KIND" != wine ] && frameExtentsOf "$1"; then
        return 0
    fi
    echo "$WIN32_FRAME"
}

# clientGeometryOf "X Y WIDTH HEIGHT": the client area, as windowGeometry
# prints it, of a window whose outer rectangle is that, inside the frame
# WIN32_FRAME.
clientGeometryOf() {
    local x y w h left top right bottom
    read -r x y w h <<<"$1"
    read -r left top right bottom <<<"$WIN32_FRAME"
    echo "$((x + left)) $((y + top)) $((w - left - right)) $((h - top - bottom))"
}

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

windowGone() { ! xwininfo -id "$1" >/dev/null 2>&1 || ! windowViewable "$1"; }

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
    waitForViewer "$WAIT_SECONDS" "the notice '$NOTICE_CAPTION'" noticeShown
    log "notice $NOTICE_WIN"
}
noticeShown() { NOTICE_WIN=$(viewableWindowTitled "$NOTICE_CAPTION"); }

# waitForMainWindow: the viewer's window, in MAIN_WIN.
waitForMainWindow() {
    waitForViewer "$WAIT_SECONDS" "the window '$MAIN_TITLE'" mainWindowShown
    log "main window $MAIN_WIN"
}
mainWindowShown() { MAIN_WIN=$(viewableWindowTitled "$MAIN_TITLE"); }

# waitForErrorBox: the box that reports a fatal failure, in ERROR_WIN.
ERROR_WIN=""
waitForErrorBox() {
    waitForViewer "$WAIT_SECONDS" "the box '$ERROR_CAPTION'" errorBoxShown
    log "error box $ERROR_WIN"
}
errorBoxShown() { ERROR_WIN=$(viewableWindowTitled "$ERROR_CAPTION"); }

# openViewer [ENV=VALUE...]: starts the viewer (with startViewer's
# arguments), dismisses the notice with Return and waits for the main window
# (MAIN_WIN).
openViewer() {
    startViewer "$@"
    waitForNotice
    pressKey "$NOTICE_WIN" Return
    waitForMainWindow
}

# --- input -------------------------------------------------------------------

# pointerOnWindow WINDOW: moves the pointer to WINDOW's middle unless it is
# over the window already. Without a window manager the keyboard focus
# follows the pointer, and Wine takes keys only there; a key sent right after
# the window appears reaches it this way too.
pointerOnWindow() {
    local x y w h px py
    read -r x y w h <<<"$(windowGeometry "$1")"
    [ -n "$h" ] || return 0
    eval "$(xdotool getmouselocation --shell 2>/dev/null | grep -E '^[XY]=')"
    px=${X:--1} py=${Y:--1}
    if [ "$px" -lt "$x" ] || [ "$px" -ge $((x + w)) ] || [ "$py" -lt "$y" ] || [ "$py" -ge $((y + h)) ]; then
        xdotool mousemove $((x + w / 2)) $((y + h / 2))
    fi
}

# pressKey WINDOW KEY...: gives WINDOW the keyboard focus, with the pointer
# over it, and types the keys (xdotool names: Return, Escape, shift+f)
# through XTEST, as a user would.
pressKey() {
    local window=$1
    shift
    pointerOnWindow "$window"
    xdotool windowfocus "$window" 2>/dev/null
    xdotool key --delay 50 "$@"
}

# politeClose WINDOW: a WM_DELETE_WINDOW request, as a close box sends.
politeClose() {
    "$CLOSE_WINDOW" "$1" || fail "could not send WM_DELETE_WINDOW to $1"
}

# --- the viewer's picture -------------------------------------------------------

# The window's background without and with fog, as RRGGBB in lower case.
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
    # The trackball's centre, on the screen: the client point half the
    # window's outer side from the client area's corner, right of and below
    # the client area's centre by half the frame's share of each side.
    local left top right bottom
    read -r left top right bottom <<<"$(frameInUse "$MAIN_WIN")"
    BALL_CX=$((WIN_X + (WIN_W + left + right) / 2)) BALL_CY=$((WIN_Y + (WIN_H + top + bottom) / 2))
}

# grabArea X Y W H FORMAT: the screen's pixels in that rectangle on stdout
# (FORMAT: rgb, miff, png...).
grabArea() {
    import -window root -crop "${3}x${4}+${1}+${2}" -depth 8 "$5:-" 2>/dev/null
}

# grabWindow FORMAT: MAIN_WIN's pixels on stdout.
grabWindow() {
    windowArea
    grabArea "$WIN_X" "$WIN_Y" "$WIN_W" "$WIN_H" "$1"
}

# redShare WINDOW: the share of the window's pixels in the error icon's red.
redShare() {
    local x y w h
    read -r x y w h <<<"$(windowGeometry "$1")"
    grabArea "$x" "$y" "$w" "$h" miff |
        convert - -fuzz 10% -fill white +opaque '#e81123' -fill black -opaque '#e81123' \
            -format '%[fx:1 - mean]' info:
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
    local deadline=$(($(clockMicroseconds) + WAIT_SECONDS * 1000000))
    while :; do
        viewerStillRunning "the background #$1"
        cornersAre "$1" && return 0
        [ "$(clockMicroseconds)" -lt "$deadline" ] ||
            fail "background not #$1 after ${WAIT_SECONDS}s: corners $CORNERS"
        sleep 0.1
    done
}

# coverage COLOUR: the share (0 to 1) of MAIN_WIN's pixels that are not COLOUR.
coverage() {
    grabWindow miff | convert - -fill white +opaque "#$1" -fill black -opaque "#$1" \
        -format '%[fx:mean]' info:
}

# pixelColour X Y: the colour of one screen pixel as rrggbb.
pixelColour() {
    import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null |
        sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | head -n 1 | tr 'A-F' 'a-f'
}

# expectOutlineOn BACKGROUND WHAT: the stopped solid is drawn in outline now.
# Outline covers fewer pixels than the same view filled, so 'p' is pressed
# once more and the two coverages are compared; outline mode ends off.
expectOutlineOn() {
    local outline filled held
    outline=$(coverage "$1")
    held=$PICTURE
    pressKey "$MAIN_WIN" p
    waitForPictureChange "$held" "'p' to redraw the stopped solid"
    waitForStill
    filled=$(coverage "$1")
    awk -v o="$outline" -v f="$filled" 'BEGIN { exit !(o > 0 && o < f) }' ||
        fail "outline mode is off after $2: $outline of the window before 'p', $filled after"
    log "covered: $outline in outline, $filled filled"
}

# PICTURE: the checksum of MAIN_WIN's pixels that takePicture, and so the
# last of the waits below, saw.
PICTURE=""

# takePicture: PICTURE becomes the checksum of MAIN_WIN's pixels. A grab
# that fails or comes short fails the test: the checksum of nothing would
# pass for a still picture.
takePicture() {
    local file="$SCRATCH_DIR/picture.rgb" size
    grabWindow rgb >"$file" || fail "the grab of the window's pixels failed"
    size=$(stat -c %s "$file")
    [ "$size" -eq $((WIN_W * WIN_H * 3)) ] ||
        fail "the grab of the window's pixels gave $size bytes for ${WIN_W}x${WIN_H} pixels"
    PICTURE=$(md5sum <"$file" | cut -d' ' -f1)
}

pictureIs() {
    takePicture
    [ "$PICTURE" = "$1" ]
}

pictureDiffers() {
    takePicture
    [ "$PICTURE" != "$1" ]
}

# waitForPictureChange SUM [WHAT]: until the picture's checksum is not SUM.
waitForPictureChange() {
    waitForViewer "$WAIT_SECONDS" "${2:-the picture to change}" pictureDiffers "$1"
}

# pictureStill: the picture is the same twice, a second apart.
pictureStill() {
    local first
    takePicture
    first=$PICTURE
    sleep 1
    takePicture
    [ "$PICTURE" = "$first" ]
}

# shellcheck disable=SC2120  # the argument is optional
# waitForStill [WHAT]: until nothing is drawn for a second; PICTURE is then
# the still picture.
waitForStill() {
    waitForViewer "$WAIT_SECONDS" "${1:-the picture to stand still}" pictureStill
}

# expectSpinning [ROUNDS]: the picture changes ROUNDS times (4 unless told)
# in a row, half a second or more apart, so frames go on being drawn. Each
# change may take a few seconds on a loaded machine, but a single late frame
# cannot pass for a spin.
expectSpinning() {
    local rounds=${1:-4} i last
    takePicture
    last=$PICTURE
    for i in $(seq "$rounds"); do
        sleep 0.5
        waitForViewer 5 "change $i of $rounds of a spinning picture" pictureDiffers "$last"
        last=$PICTURE
    done
}

# expectIdle SECONDS MAX_TICKS: the viewer's process uses at most MAX_TICKS
# clock ticks of processor time over SECONDS.
expectIdle() {
    local seconds=$1 most=$2 before used pid
    pid=$(programPid)
    before=$(cpuTicks "$pid")
    sleep "$seconds"
    expectRunning
    used=$(($(cpuTicks "$pid") - before))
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
    pointerOnWindow "$window"
    xdotool windowfocus "$window" 2>/dev/null
    xdotool key --delay "$delay" "$@"
}

# escapeQuitsWithin MILLISECONDS: Escape ends the viewer with status 0 within
# that time of the key. Under Wine with no window manager, hiding a window
# waits up to 2 s for a window manager to withdraw it (Wine's X11 driver
# gives up after that and unmaps it itself), and DestroyWindow hides the
# window first: there those 2 s come on top.
WINE_WITHDRAW_MS=2000
escapeQuitsWithin() {
    local limit=$1 start
    [ "$VIEWER_KIND" = wine ] && [ -z "$OPENBOX_PID" ] && limit=$((limit + WINE_WITHDRAW_MS))
    pointerOnWindow "$MAIN_WIN"
    start=$(clockMicroseconds)
    pressKey "$MAIN_WIN" Escape
    while processRunning "$VIEWER_PID"; do
        [ $(($(clockMicroseconds) - start)) -le $((limit * 1000)) ] ||
            fail "the viewer still runs $limit ms after Escape"
        sleep 0.02
    done
    log "exited $((($(clockMicroseconds) - start) / 1000)) ms after Escape"
    expectExitStatus 0
}

# Under a Wayland compositor (E2E_COMPOSITOR=sway or weston) the helpers above
# that speak X have stand-ins.
if [ -n "${E2E_COMPOSITOR:-}" ]; then
    . "$(dirname "${BASH_SOURCE[0]}")/wayland/lib.sh"
fi
