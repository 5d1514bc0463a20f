# The conformance cases' input, sourced by run.sh: case_NAME drives both
# programs of case NAME through the helpers of run.sh and waits for what
# each step must have delivered before the next one.

# NOTICE_CAPTION: the viewer's notice, which the start-up cases show.
. "$(dirname "${BASH_SOURCE[0]}")/../../tools/viewer_texts.sh"

# The notice is up, titled exactly, while its call has not returned and no
# other window of the program exists.
noticeUp() {
    findWindow "$NOTICE_CAPTION"
    [ "$(lastRow)" = "> MessageBoxA" ] || fail "$SIDE: MessageBoxA returned before the notice was dismissed"
    [ -z "$(windowsTitled "$TITLE")" ] || fail "$SIDE: a window exists under the notice"
    note "notice '$NOTICE_CAPTION' shown while MessageBoxA waits"
}

noticeGone() { ! windowShown "$NOTICE_CAPTION"; }

# overBox: the pointer over the notice, so it has the focus.
overBox() {
    local x y w h
    read -r x y w h <<<"$(windowGeometry "${WINDOW_OF[$SIDE]}")"
    xdotool mousemove $((x + w / 2)) $((y + h / 2))
}

# pressReturn: Return with the pointer over the box. On two monitors Wine
# may move its box to the primary after showing it, once its process has
# taken the monitors' layout; a Return sent as it moves finds no box under
# the pointer. So while the box stays up, and only when it has moved since
# the pointer was put over it, the pointer follows it and Return goes again.
pressReturn() {
    local aimed now tries
    for tries in 1 2 3; do
        aimed=$(windowGeometry "${WINDOW_OF[$SIDE]}")
        overBox
        keys Return
        boxGoesWithin 2 && return 0
        now=$(windowGeometry "${WINDOW_OF[$SIDE]}")
        [ -n "$now" ] && [ "$now" != "$aimed" ] || return 0
        log "$SIDE: the notice moved from $aimed to $now as Return went; again"
    done
}

# boxGoesWithin SECONDS: whether the side's box window (not a later box of
# the same caption) stops being viewable within SECONDS.
boxGoesWithin() {
    local deadline=$((SECONDS + $1))
    while [ "$SECONDS" -lt "$deadline" ]; do
        xwininfo -id "${WINDOW_OF[$SIDE]}" 2>/dev/null | grep -q 'Map State: IsViewable' || return 0
        sleep 0.1
    done
    return 1
}

# clickOk: the box's one button sits centred near its bottom edge, at a
# height of the box's own; a click beside it does nothing, so the click
# goes up from the edge until the box is gone.
clickOk() {
    local x y w h above deadline
    read -r x y w h <<<"$(windowGeometry "${WINDOW_OF[$SIDE]}")"
    for above in 18 12 24 30 36 42; do
        xdotool mousemove $((x + w / 2)) $((y + h - above)) click 1
        deadline=$((SECONDS + 2))
        while [ "$SECONDS" -lt "$deadline" ]; do
            noticeGone && return 0
            sleep 0.1
        done
    done
    fail "$SIDE: no click dismissed the notice"
}

case_startup() {
    both waitRow '^-- notice for Return'
    both noticeUp
    both pressReturn
    both waitRow '^-- notice for a click'
    both noticeUp
    both clickOk
}

# clientArea [FROM_X FROM_Y]: the client area's place (from that point,
# else the screen's top-left) and size. Without a window manager both
# systems place it inside Win32's classic frame, alike. Under one, our layer
# takes the window manager's frame off the outer rectangle and Wine Win32's,
# so the area is a field of the wm-frame-area difference that adds the
# outermost X window holding it: the window manager's frame.
clientArea() {
    local x y w h fx fy fw fh ox=${1:-0} oy=${2:-0}
    read -r x y w h <<<"$(windowGeometry "${WINDOW_OF[$SIDE]}")"
    if [ -z "$WM" ]; then
        echo "$((x - ox)),$((y - oy)) ${w}x$h"
        return
    fi
    read -r fx fy fw fh <<<"$(windowGeometry "$(frameOf "${WINDOW_OF[$SIDE]}")")"
    echo "~wm-frame-area{$((x - ox)),$((y - oy)) ${w}x$h outer $((fx - ox)),$((fy - oy)) ${fw}x$fh}"
}

# noteClientArea: the client area's place and size on the screen.
noteClientArea() { note "client area at $(clientArea)"; }

# endCase: F12 with the pointer over the window ends the program.
endCase() {
    moveTo 10 10
    keys F12
}

case_window() {
    both waitRow '^-- shown'
    both findWindow
    both noteClientArea
    both endCase
}

# stableGeometry: the window's area is the same twice, half a second apart.
stableGeometry() {
    local first
    first=$(windowGeometry "${WINDOW_OF[$SIDE]}")
    sleep 0.5
    [ "$(windowGeometry "${WINDOW_OF[$SIDE]}")" = "$first" ]
}

declare -A HELD_OF=()

# settledSize: once the size stands, the client size that stayed.
settledSize() {
    local x y w h
    waitFor "$WAIT_SECONDS" "$SIDE: the window's size to settle" stableGeometry
    read -r x y w h <<<"$(windowGeometry "${WINDOW_OF[$SIDE]}")"
    echo "${w}x$h"
}

# noteHeldSize: the size after the show, which the size handler holds.
noteHeldSize() {
    HELD_OF[$SIDE]=$(settledSize)
    note "after the show: client area at $(clientArea)"
}

# noteKeptSize WHAT GIVEN: the size that stayed after a size GIVEN from
# outside, with the held one: ours goes back to it, Wine's keeps GIVEN.
noteKeptSize() {
    note "after $1: client area ~wine-keeps-outside-size{$(settledSize) held ${HELD_OF[$SIDE]} given $2}"
}

# maximizedSize: the client size a maximize under the window manager gives:
# its work area less the frame it draws around a maximized window.
maximizedSize() {
    local area extents
    read -r _ _ area <<<"$(xprop -root -notype _NET_WORKAREA | tr -d ',' | awk '{ print $3, $4, $5 "x" $6 }')"
    extents=$(xprop -id "${WINDOW_OF[$SIDE]}" -notype _NET_FRAME_EXTENTS | tr -d ',' | awk '{ print $3, $4, $5, $6 }')
    awk -v area="$area" -v extents="$extents" 'BEGIN {
        split(area, a, "x"); split(extents, e, " ")
        print a[1] - e[1] - e[2] "x" a[2] - e[3] - e[4] }'
}

# expectLayerSize WxH: our layer's window has that client size.
expectLayerSize() {
    local x y w h
    onSide layer
    read -r x y w h <<<"$(windowGeometry "${WINDOW_OF[$SIDE]}")"
    [ "${w}x$h" = "$1" ] || fail "layer: the window is ${w}x$h, not $1"
}

resizeFromOutside() { xdotool windowsize "${WINDOW_OF[$SIDE]}" 500 400; }

# maximizeByTitle: a double click on openbox's title bar maximizes.
maximizeByTitle() {
    local x y w h
    read -r x y w h <<<"$(windowGeometry "$(frameOf "${WINDOW_OF[$SIDE]}")")"
    xdotool mousemove $((x + w / 2)) $((y + 8)) click --repeat 2 --delay 80 1
}

# case_size: the handler's own SetWindowPos after the show, then an outside
# resize, and under openbox a maximize, each left to settle.
case_size() {
    both waitRow '^-- shown'
    both findWindow
    both noteHeldSize
    if [ "$WM" = openbox ]; then
        both moveTo 100 100
        both phase 1
    fi
    both resizeFromOutside
    [ "$WM" = openbox ] || both waitRow '^sent hwnd1 WM_SIZE SIZE_RESTORED 500x400$'
    # Wine's X11 window keeps a size given from outside, whatever the
    # program's SetWindowPos says; ours, as Win32, goes back to it.
    both noteKeptSize "an outside resize" 500x400
    expectLayerSize "${HELD_OF[layer]}"
    if [ "$WM" = openbox ]; then
        both moveTo 100 100
        both phase 2
        both maximizeByTitle
        both noteMaximized
        expectLayerSize "${HELD_OF[layer]}"
    fi
    both endCase
}

# noteMaximized: once the maximize has settled, the size it gave.
noteMaximized() {
    settledSize >/dev/null
    noteKeptSize "a maximize" "$(maximizedSize)"
}

# phase N: F11 starts phase N, which the log confirms.
phase() {
    keys F11
    waitRow "^ *-- phase $1\$"
}

# The keys and combinations, one to a phase, in xdotool's names.
KEY_PHASES=(f shift+f p Escape Return KP_Enter BackSpace Tab ctrl+f alt+f ctrl+alt+f space)

case_keys() {
    local n=0 k
    both waitRow '^-- shown'
    both findWindow
    both moveTo 200 200
    for k in "${KEY_PHASES[@]}"; do
        n=$((n + 1))
        both phase "$n"
        both keys "$k"
    done
    both phase $((n + 1))
    # A held key: down, as many repeats as the server's auto-repeat gives
    # in a second and a half, up.
    both phase $((n + 2))
    both xdotool keydown f
    sleep 1.5
    both xdotool keyup f
    both phase $((n + 3))
    both endCase
}

# step X Y ROW: the pointer to client point X, Y, then until ROW is logged.
step() {
    moveTo "$1" "$2"
    waitRow "$3"
}

# button DOWN|UP N ROW
button() {
    xdotool "mouse$1" "$2"
    waitRow "$3"
}

# case_dead_keys: on the German layout, the dead acute (key code 21) and
# the key after it in each odd phase, an `f` alone in the phase after.
case_layout_dead_keys=de
case_dead_keys() {
    local n=0 k
    both waitRow '^-- shown'
    both findWindow
    both moveTo 200 200
    for k in "dead_acute f" "dead_acute space" "dead_acute dead_acute" "dead_acute e"; do
        both phase $((n + 1))
        # shellcheck disable=SC2086
        both keys $k
        both phase $((n + 2))
        both keys f
        n=$((n + 2))
    done
    both phase $((n + 1))
    both endCase
}

case_mouse() {
    both waitRow '^-- shown'
    both findWindow
    both step 50 60 'WM_MOUSEMOVE \(50,60\) 0$'
    both step 60 70 'WM_MOUSEMOVE \(60,70\) 0$'
    both button down 1 'WM_LBUTTONDOWN \(60,70\)'
    both waitRow '^ *SetCapture'
    both step 70 80 'WM_MOUSEMOVE \(70,80\)'
    both step -20 -30 'WM_MOUSEMOVE \(-20,-30\)'
    both step 450 40 'WM_MOUSEMOVE \(450,40\)'
    both step 40 450 'WM_MOUSEMOVE \(40,450\)'
    both step -10 -10 'WM_MOUSEMOVE \(-10,-10\)'
    both button up 1 'WM_LBUTTONUP \(-10,-10\)'
    both waitRow '^ *ReleaseCapture'
    # Outside and no longer captured: nothing arrives; the next row must be
    # the motion back inside.
    both moveTo -40 -40
    both step 120 130 'WM_MOUSEMOVE \(120,130\) 0$'
    both button down 3 'WM_RBUTTONDOWN \(120,130\)'
    both button up 3 'WM_RBUTTONUP \(120,130\)'
    both step 10 10 'WM_MOUSEMOVE \(10,10\)'
    keysOverWindow() { keys F12; }
    both keysOverWindow
}

# burst: 500 motions, a press, 500 motions, a release and the key `a`, all
# from one xdotool, as fast as it sends them.
burst() {
    local args=() i x0=$((ORIGIN_X_OF[$SIDE] + 20)) y0=$((ORIGIN_Y_OF[$SIDE] + 20))
    for i in $(seq 0 499); do
        args+=(mousemove $((x0 + i % 300)) $((y0 + i / 300 * 10)))
    done
    args+=(mousedown 1)
    for i in $(seq 0 499); do
        args+=(mousemove $((x0 + 300 - i % 300)) $((y0 + 100 + i / 300 * 10)))
    done
    args+=(mouseup 1 key a)
    xdotool "${args[@]}"
}

case_queue() {
    both waitRow '^-- waiting for a key'
    both findWindow
    both moveTo 200 200
    both keys a
    both waitRow '^-- burst'
    both burst
    both waitRow "WM_KEYUP 'A'" 2
    both endCase
}

closeBox() { "$CLOSE_WINDOW" "${WINDOW_OF[$SIDE]}"; }

case_close() {
    both waitRow '^-- shown'
    both findWindow
    both moveTo 100 100
    both closeBox
}

# The pixel-format case needs no input: it ends by itself.
case_pixel_format() { :; }

# case_message_box: each box is up, captioned "Error", while its call has
# not returned; Return dismisses it.
boxUp() {
    findWindow Error
    [[ "$(lastRow)" =~ ^\ *\>\ MessageBoxA$ ]] || fail "$SIDE: MessageBoxA returned before the box was dismissed"
    note "box 'Error' shown while MessageBoxA waits"
}

# typeIntoBox: a key the box does not take, typed while it is up: the box
# stays, its call does not return, and the window is sent nothing.
typeIntoBox() {
    overBox
    keys f
    sleep 0.3
    windowShown Error && [[ "$(lastRow)" =~ ^\ *\>\ MessageBoxA$ ]] || fail "$SIDE: the key f ended the box"
}

case_message_box() {
    both waitRow '^ *-- box without an owner'
    both boxUp
    both typeIntoBox
    both pressReturn
    both waitRow '^ *-- box owned by'
    both boxUp
    both typeIntoBox
    both pressReturn
}

# The context case ends by itself after its first frame; so does the case of
# the unregistered class and the palette's.
case_gl_context() { :; }
case_unregistered() { :; }
case_palette() { :; }

# windowMapped: the side's window is viewable.
windowMapped() { xwininfo -id "${WINDOW_OF[$SIDE]}" 2>/dev/null | grep -q 'Map State: IsViewable'; }
windowIconic() { ! windowMapped; }

minimizeWindow() { xdotool windowminimize "${WINDOW_OF[$SIDE]}"; }
restoreWindow() { xdotool windowactivate "${WINDOW_OF[$SIDE]}"; }

# case_minimize: minimized from outside in phase 1, then restored, each
# left to settle.
case_minimize() {
    both waitRow '^-- shown'
    both findWindow
    both moveTo 100 100
    both phase 1
    both minimizeWindow
    both waitRow 'WM_SIZE SIZE_MINIMIZED'
    both waitFor "$WAIT_SECONDS" "$SIDE: the window to be iconic" windowIconic
    sleep 1
    both restoreWindow
    both waitFor "$WAIT_SECONDS" "$SIDE: the window to be shown again" windowMapped
    both waitRow 'WM_SIZE SIZE_RESTORED' 2
    sleep 1
    both moveTo 100 100
    both endCase
}

case_alt_f4() {
    both waitRow '^-- shown'
    both findWindow
    both moveTo 100 100
    both phase 1
    both keys F4
    both phase 2
    both phase 3
    both keys alt+F4
}

# centredOn X Y WIDTH HEIGHT PX PY PWIDTH PHEIGHT: 1 when the first area's
# centre lies within 32 pixels of the second's (the two systems' boxes and
# frames differ in size), else 0.
centredOn() {
    local dx=$(($1 + $3 / 2 - $5 - $7 / 2)) dy=$(($2 + $4 / 2 - $6 - $8 / 2))
    echo $((dx * dx <= 1024 && dy * dy <= 1024 ? 1 : 0))
}

# noteNotice: whether the notice is centred on the primary monitor, and
# whether it is centred on an area of the primary's size at the screen's
# top-left instead: where Wine's X11 driver puts a box that Win32 centres on
# the primary, without moving it by the primary's place on the screen.
noteNotice() {
    local x y w h pw ph px py
    read -r pw ph px py <<<"$(primaryMonitor)"
    read -r x y w h <<<"$(windowGeometry "${WINDOW_OF[$SIDE]}")"
    note "the notice centred on the primary, at the screen's top-left:" \
        "~wine-notice-unmoved{$(centredOn "$x" "$y" "$w" "$h" "$px" "$py" "$pw" "$ph")," \
        "$(centredOn "$x" "$y" "$w" "$h" 0 0 "$pw" "$ph")}"
}

# noteClientOnPrimary: the client area's place from the primary's top-left.
noteClientOnPrimary() {
    local pw ph px py
    read -r pw ph px py <<<"$(primaryMonitor)"
    note "client area from the primary's top-left at $(clientArea "$px" "$py")"
}

case_monitors() {
    both waitRow '^-- notice for Return'
    both noticeUp
    both noteNotice
    both pressReturn
    both waitRow '^-- shown'
    both findWindow
    both noteClientOnPrimary
    both moveTo 50 60
    both xdotool click 1
    both waitRow 'WM_LBUTTONUP'
    both endCase
}
