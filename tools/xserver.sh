# Process and X-server helpers shared by the scripts that drive the real
# program under a private Xvfb: the end-to-end tests, the benchmarks and the
# screenshots. The sourcing script sets SCRATCH_DIR, a folder of its own that
# it removes when it ends; the X server's files (its display number, its log,
# the window manager's) go there too, or into SERVER_DIR when that is set
# (a script with a server of each kind).

log() { echo "[$(date +%T.%3N)] $*" >&2; }

fail() {
    log "FAIL: $*"
    exit 1
}

# True while the process exists and has not exited: an exited child stays a
# zombie until it is waited for, and kill -0 still reaches a zombie.
processRunning() {
    local pid=$1 state
    [ -r "/proc/$pid/stat" ] || return 1
    state=$(sed 's/^.*) //' "/proc/$pid/stat" 2>/dev/null | cut -d' ' -f1)
    [ -n "$state" ] && [ "$state" != Z ] && [ "$state" != X ]
}

# stopProcess PID: TERM, and KILL if it has not gone within 3 s.
stopProcess() {
    local pid=$1
    [ -n "$pid" ] || return 0
    kill -0 "$pid" 2>/dev/null || return 0
    kill -TERM "$pid" 2>/dev/null
    for _ in $(seq 30); do
        processRunning "$pid" || break
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    return 0
}

# clockMicroseconds: the wall clock in microseconds, without a process.
clockMicroseconds() { echo "${EPOCHREALTIME//[!0-9]/}"; }

# secondsToMicroseconds SECONDS: "3", "0.5" or "2.25" as microseconds.
secondsToMicroseconds() {
    local whole=${1%%.*} fraction=""
    [[ $1 == *.* ]] && fraction=${1#*.}
    fraction="${fraction}000000"
    echo $((10#${whole:-0} * 1000000 + 10#${fraction:0:6}))
}

# waitFor SECONDS DESCRIPTION COMMAND...: runs COMMAND every 50 ms until it
# succeeds; fails when the deadline (SECONDS, fractions allowed, measured on
# the microsecond clock) passes first. Before each look it runs the command
# named by WAIT_GUARD, when set, with DESCRIPTION: a guard that fails at once
# when waiting can no longer succeed.
waitFor() {
    local seconds=$1 what=$2
    shift 2
    local deadline=$(($(clockMicroseconds) + $(secondsToMicroseconds "$seconds")))
    while :; do
        [ -z "${WAIT_GUARD:-}" ] || "$WAIT_GUARD" "$what"
        "$@" && return 0
        [ "$(clockMicroseconds)" -lt "$deadline" ] || fail "timed out after ${seconds}s waiting for $what"
        sleep 0.05
    done
}

# startWatchdog SECONDS: after SECONDS, a TERM to this script, whose TERM
# trap ends it, through its EXIT trap, before the test runner's own timeout
# would kill it and leave its X server behind. WATCHDOG_PID is the
# watchdog's process, for the EXIT trap to end.
startWatchdog() {
    local script=$BASHPID
    (
        trap 'kill "$sleeper" 2>/dev/null; wait "$sleeper"; exit 0' TERM
        sleep "$1" &
        sleeper=$!
        wait "$sleeper" && kill -TERM "$script"
    ) >/dev/null 2>&1 &
    WATCHDOG_PID=$!
}

# programProcess PID NAME: the process that runs a program's code: PID
# itself when it carries NAME (wine becomes the .exe), or its child of that
# name; nothing when there is neither.
programProcess() {
    if [ "$(cat "/proc/$1/comm" 2>/dev/null)" = "$2" ]; then
        echo "$1"
    else
        pgrep -x -P "$1" "$2" | head -n 1
    fi
}

# cpuTicks PID: user plus system time of the process and all its threads, in
# clock ticks (getconf CLK_TCK a second).
cpuTicks() {
    # The command name in field 2 may hold blanks; count from after its ')'.
    sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'
}

# startXvfb WIDTH HEIGHT [DEPTH] [XVFB_OPTION...]: a private server on the
# first free display (XVFB_PID), which becomes DISPLAY for the rest of the
# script. Screen 0 has DEPTH bits (24 unless told); the options go to Xvfb as
# they are ("-screen 1 ...", "-extension GLX": a server without GLX).
startXvfb() {
    local width=$1 height=$2 depth=24
    shift 2
    case "${1:-}" in
    [0-9]*)
        depth=$1
        shift
        ;;
    esac
    local dir=${SERVER_DIR:-$SCRATCH_DIR}
    : >"$dir/display"
    Xvfb -displayfd 3 -screen 0 "${width}x${height}x${depth}" -nolisten tcp -noreset "$@" \
        3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
    XVFB_PID=$!
    local deadline=$(($(clockMicroseconds) + 10000000))
    until grep -q '^[0-9]' "$dir/display"; do
        processRunning "$XVFB_PID" || fail "Xvfb did not start: $(tail -n 3 "$dir/xvfb.log")"
        [ "$(clockMicroseconds)" -lt "$deadline" ] || fail "Xvfb did not report a display"
        sleep 0.05
    done
    DISPLAY=":$(head -n 1 "$dir/display")"
    export DISPLAY
    log "Xvfb $XVFB_PID on $DISPLAY at ${width}x${height}x${depth}${*:+ ($*)}"
}

wmRunning() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

# framed TITLE: a window of that name has a window manager's frame, which
# WM_STATE on it says.
framed() {
    local w
    w=$(xwininfo -root -tree 2>/dev/null | awk -v title="\"$1\":" 'index($0, title) { print $1; exit }')
    [ -n "$w" ] && xprop -id "$w" WM_STATE 2>/dev/null | grep -q 'window state'
}

# startOpenbox: a window manager on DISPLAY with its stock configuration
# (none of the user's), ready once it manages windows; OPENBOX_PID is its
# process. Openbox claims the screen before it reads its events: a window
# mapped in between is never managed (nor shown), so windows of xev's are
# mapped, one after the other, until openbox frames one.
startOpenbox() {
    local dir=${SERVER_DIR:-$SCRATCH_DIR} probe tries=0
    mkdir -p "$dir/config"
    XDG_CONFIG_HOME="$dir/config" openbox --sm-disable >"$dir/openbox.log" 2>&1 &
    OPENBOX_PID=$!
    waitFor 10 "openbox to claim $DISPLAY" wmRunning
    while :; do
        xev -geometry 10x10+0+0 -name openbox-ready >/dev/null 2>&1 &
        probe=$!
        for _ in $(seq 20); do
            framed openbox-ready && break 2
            sleep 0.05
        done
        stopProcess "$probe"
        tries=$((tries + 1))
        [ "$tries" -lt 10 ] || fail "openbox frames no window"
    done
    stopProcess "$probe"
    log "openbox $OPENBOX_PID"
}

# startWindowManager NAME: the window manager NAME (openbox, fluxbox,
# awesome, icewm, xfwm4, i3) on DISPLAY with its stock configuration, its
# home and configuration folders in the scratch folder, ready once it frames
# a window; WM_PID is its process. Openbox goes through startOpenbox.
WM_PID=""
startWindowManager() {
    local name=$1 dir=${SERVER_DIR:-$SCRATCH_DIR} probe tries=0 options=()
    if [ "$name" = openbox ]; then
        startOpenbox
        WM_PID=$OPENBOX_PID
        return 0
    fi
    mkdir -p "$dir/wm-home/.config"
    case $name in
    fluxbox | awesome | icewm | i3) ;;
    xfwm4) options=(--compositor=off) ;;
    *) fail "no window manager '$name' known" ;;
    esac
    HOME="$dir/wm-home" XDG_CONFIG_HOME="$dir/wm-home/.config" "$name" "${options[@]}" >"$dir/$name.log" 2>&1 &
    WM_PID=$!
    waitFor 20 "$name to claim $DISPLAY" wmRunning
    # Like openbox, a manager may claim the screen before it reads its
    # events: windows are mapped until it frames one.
    while :; do
        xev -geometry 10x10+0+0 -name wm-ready >/dev/null 2>&1 &
        probe=$!
        for _ in $(seq 20); do
            framed wm-ready && break 2
            sleep 0.05
        done
        stopProcess "$probe"
        tries=$((tries + 1))
        [ "$tries" -lt 10 ] || fail "$name frames no window"
    done
    stopProcess "$probe"
    log "$name $WM_PID"
}

# --- windows -------------------------------------------------------------------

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

# startXorgMonitors [*]WIDTHxHEIGHT+X+Y... : a real X server with one monitor
# per geometry, each on an output of its own (DUMMY0, DUMMY1... in the order
# given), on the dummy video driver (Xvfb's RandR has one output of one mode,
# which Wine ignores). "*" marks the primary one; the first is the primary
# when none is marked. Each output gets several modes, as Wine's RandR path
# skips outputs with one. XORG_PID is the server, which becomes DISPLAY; it
# needs neither root nor a console.
startXorgMonitors() {
    local dir=${SERVER_DIR:-$SCRATCH_DIR} geometry output n=0 width height x y right=0 bottom=0 primary=""
    for geometry in "$@"; do
        case $geometry in \**) primary=${geometry#\*} ;; esac
        IFS='x+' read -r width height x y <<<"${geometry#\*}"
        right=$((right > x + width ? right : x + width))
        bottom=$((bottom > y + height ? bottom : y + height))
    done
    [ -n "$primary" ] || primary=$1
    # DacSpeed: the highest dot clock, in MHz. The driver's own limit of
    # 300 MHz leaves 3840x2160 out of its modes.
    cat >"$dir/xorg.conf" <<CONF
Section "ServerFlags"
    Option "AutoAddDevices" "false"
    Option "AutoEnableDevices" "false"
EndSection
Section "Device"
    Identifier "dummy"
    Driver "dummy"
    VideoRam 131072
    DacSpeed 1000
EndSection
Section "Monitor"
    Identifier "monitor"
    HorizSync 5.0 - 1000.0
    VertRefresh 5.0 - 200.0
EndSection
Section "Screen"
    Identifier "screen"
    Device "dummy"
    Monitor "monitor"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Virtual $right $bottom
    EndSubSection
EndSection
CONF
    : >"$dir/display"
    Xorg -displayfd 3 -config "$dir/xorg.conf" -noreset -nolisten tcp -novtswitch -sharevts \
        -logfile "$dir/xorg.log" 3>"$dir/display" >"$dir/xorg.out" 2>&1 &
    XORG_PID=$!
    local deadline=$(($(clockMicroseconds) + 20000000))
    until grep -q '^[0-9]' "$dir/display"; do
        processRunning "$XORG_PID" || fail "Xorg did not start: $(tail -n 3 "$dir/xorg.out")"
        [ "$(clockMicroseconds)" -lt "$deadline" ] || fail "Xorg did not report a display"
        sleep 0.05
    done
    DISPLAY=":$(head -n 1 "$dir/display")"
    export DISPLAY
    local arguments=()
    for geometry in "$@"; do
        IFS='x+' read -r width height x y <<<"${geometry#\*}"
        output=DUMMY$n
        # Modes of the first output's list, which every output may take.
        xrandr --addmode "$output" "${width}x$height" 2>/dev/null
        xrandr --addmode "$output" 1024x768 2>/dev/null
        arguments+=(--output "$output" --mode "${width}x$height" --pos "${x}x$y")
        [ "${geometry#\*}" = "$primary" ] && arguments+=(--primary)
        n=$((n + 1))
    done
    xrandr --fb "${right}x$bottom" "${arguments[@]}" || fail "xrandr could not lay out the monitors $*"
    # The pointer starts in the middle of the primary, as on a desktop just
    # started (the server put it in the middle of its first screen).
    IFS='x+' read -r width height x y <<<"$primary"
    xdotool mousemove $((x + width / 2)) $((y + height / 2))
    log "Xorg $XORG_PID on $DISPLAY with monitors $*"
}

# primaryMonitor: "WIDTH HEIGHT X Y" of the primary monitor of DISPLAY.
primaryMonitor() {
    xrandr --listmonitors | awk '$2 ~ /^\+\*/ { split($3, g, /[x+\/]/); print g[1], g[3], g[5], g[6] }'
}
