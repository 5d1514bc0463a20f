# Wayland compositors for the scripts that drive the real program without a
# display, as tools/xserver.sh gives them X servers: sway headless (one
# output of the size asked, drawn by pixman) and weston in an X window of a
# private Xvfb, whose input xdotool gives. Sourced after tools/xserver.sh, by
# a script that sets SCRATCH_DIR.
#
# sway refuses to run as root: under root it runs as nobody (65534), in a
# runtime folder of that user's own (mode 700), whose socket root's clients
# can still open. WAYLAND_DISPLAY names the socket by its full path, and
# DISPLAY is unset: there is no X server in the program's environment.

COMPOSITOR_PID=""
COMPOSITOR_DIR=""

# compositorSocket: the compositor's socket in COMPOSITOR_DIR, if it has one.
compositorSocket() {
    local socket
    for socket in "$COMPOSITOR_DIR"/wayland-[0-9]*; do
        [ -S "$socket" ] && echo "$socket" && return 0
    done
    return 1
}

# A runtime folder for the compositor; removed by stopCompositor.
makeRuntimeFolder() {
    COMPOSITOR_DIR=$(mktemp -d -t viewer-compositor.XXXXXX)
    if [ "$(id -u)" -eq 0 ]; then
        chown 65534:65534 "$COMPOSITOR_DIR"
    fi
    chmod 700 "$COMPOSITOR_DIR"
}

# startSway WIDTH HEIGHT [xwayland]: sway headless with one output
# HEADLESS-1 of that size at 60 Hz (at the scale SWAY_SCALE, 1 unless
# set, turned by SWAY_TRANSFORM, normal unless set), and no XWayland unless asked (it takes
# the lowest free X display itself, where a test's X server may be about to
# start); COMPOSITOR_PID is its process, SWAYSOCK its IPC socket,
# WAYLAND_DISPLAY its display.
startSway() {
    local width=$1 height=$2 xwayland=disable run=()
    [ "${3:-}" = xwayland ] && xwayland=enable
    makeRuntimeFolder
    cat >"$COMPOSITOR_DIR/config" <<CONF
xwayland $xwayland
output HEADLESS-1 mode ${width}x${height}@60Hz position 0 0 scale ${SWAY_SCALE:-1} transform ${SWAY_TRANSFORM:-normal}
CONF
    [ "$(id -u)" -eq 0 ] && run=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    [ "$(id -u)" -eq 0 ] && chown 65534:65534 "$COMPOSITOR_DIR/config"
    env -i PATH="$PATH" HOME="$COMPOSITOR_DIR" XDG_RUNTIME_DIR="$COMPOSITOR_DIR" \
        WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        "${run[@]}" sway -c "$COMPOSITOR_DIR/config" >"$SCRATCH_DIR/sway.log" 2>&1 &
    COMPOSITOR_PID=$!
    local deadline=$(($(clockMicroseconds) + 10000000))
    until compositorSocket >/dev/null && ls "$COMPOSITOR_DIR"/sway-ipc.*.sock >/dev/null 2>&1 &&
        SWAYSOCK=$(ls "$COMPOSITOR_DIR"/sway-ipc.*.sock) swaymsg -t get_outputs >/dev/null 2>&1; do
        processRunning "$COMPOSITOR_PID" || fail "sway did not start: $(tail -n 3 "$SCRATCH_DIR/sway.log")"
        [ "$(clockMicroseconds)" -lt "$deadline" ] || fail "sway made no socket"
        sleep 0.05
    done
    SWAYSOCK=$(ls "$COMPOSITOR_DIR"/sway-ipc.*.sock)
    WAYLAND_DISPLAY=$(compositorSocket)
    export SWAYSOCK WAYLAND_DISPLAY
    unset DISPLAY WAYLAND_SOCKET
    log "sway $COMPOSITOR_PID on $WAYLAND_DISPLAY at ${width}x${height}"
}

# startWeston WIDTH HEIGHT: weston on its X11 backend in a private Xvfb of
# that size, its one output filling the screen (at 0, 0: no window manager
# places it), without XWayland; weston
# offers no server-side decorations, so a client draws its own frame.
# Keys go to it through xdotool on the Xvfb; its pointer is relative, so the
# X pointer is parked in a corner first. DISPLAY stays the Xvfb's for the
# script; the program runs with WAYLAND_DISPLAY only.
startWeston() {
    local width=$1 height=$2
    if declare -F startRealXvfb >/dev/null; then startRealXvfb "$width" "$height"; else startXvfb "$width" "$height"; fi
    xdotool mousemove 0 0
    makeRuntimeFolder
    env XDG_RUNTIME_DIR="$COMPOSITOR_DIR" weston --backend=x11-backend.so --width="$width" --height="$height" \
        --idle-time=0 --socket=wayland-1 >"$SCRATCH_DIR/weston.log" 2>&1 &
    COMPOSITOR_PID=$!
    local deadline=$(($(clockMicroseconds) + 20000000))
    until compositorSocket >/dev/null; do
        processRunning "$COMPOSITOR_PID" || fail "weston did not start: $(tail -n 3 "$SCRATCH_DIR/weston.log")"
        [ "$(clockMicroseconds)" -lt "$deadline" ] || fail "weston made no socket"
        sleep 0.05
    done
    WAYLAND_DISPLAY=$(compositorSocket)
    export WAYLAND_DISPLAY
    # The pointer enters weston's window, in its corner over no client, so
    # weston holds X's keyboard focus from the first key on.
    xdotool mousemove 1 1 mousemove 0 0
    log "weston $COMPOSITOR_PID on $WAYLAND_DISPLAY in $DISPLAY at ${width}x${height}"
}

stopCompositor() {
    stopProcess "$COMPOSITOR_PID"
    COMPOSITOR_PID=""
    [ -n "$COMPOSITOR_DIR" ] && rm -rf "$COMPOSITOR_DIR"
    COMPOSITOR_DIR=""
}

# swayTree: sway's tree of views as one JSON value per view: id, name, pid,
# visible, and the client surface's place on the output as x, y, w, h.
swayViews() {
    swaymsg -t get_tree 2>/dev/null | jq -c '.. | objects | select(.type == "con" or .type == "floating_con")
        | select(.pid != null) | {id, name, pid, visible,
          x: (.rect.x + .window_rect.x), y: (.rect.y + .window_rect.y),
          w: .window_rect.width, h: .window_rect.height}'
}
