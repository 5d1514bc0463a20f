# The end-to-end helpers of lib.sh for a Wayland compositor in place of an X
# server, sourced by lib.sh when E2E_COMPOSITOR is sway or weston: the same
# scenarios, with windows found in the compositor's own terms and input and
# pictures through its tools.
#   sway    windows from swaymsg's tree (a window is its con id), keys through
#           wtype, the mouse through the virtual pointer of VIRTUAL_INPUT,
#           which also keeps a keyboard on the seat, pictures through grim.
#   weston  in an X window of a private Xvfb: keys through xdotool there,
#           pictures of the Xvfb's screen; a window is found by its
#           background, as weston tells its clients' places to nobody.
# The compositor's output takes the size the scenario asks of its X screen.
. "$(dirname "${BASH_SOURCE[0]}")/../../../tools/compositor.sh"

VIRTUAL_INPUT=${VIRTUAL_INPUT:-$(dirname "$VIEWER")/tests/e2e/wayland/virtual_input}
OUTPUT_W="" OUTPUT_H=""
POINTER_X=0 POINTER_Y=0
POINTER_IN="" POINTER_OUT="" POINTER_PID=""

# The X server's start stays at hand for weston, which runs in one.
eval "startRealXvfb() $(declare -f startXvfb | tail -n +2)"

# startXvfb WIDTH HEIGHT: the compositor, with an output of that size.
startXvfb() {
    OUTPUT_W=$1 OUTPUT_H=$2
    case $E2E_COMPOSITOR in
        sway)
            startSway "$1" "$2"
            startPointer
            ;;
        weston) startWeston "$1" "$2" ;;
        *) fail "E2E_COMPOSITOR must be sway or weston, not '$E2E_COMPOSITOR'" ;;
    esac
}

# The program sees the compositor alone: no X server in its environment.
startViewer() {
    [ -f "$VIEWER" ] || fail "no program at $VIEWER"
    env -u DISPLAY "$@" "$VIEWER" >"$E2E_DIR/viewer.stdout" 2>"$E2E_DIR/viewer.stderr" &
    VIEWER_PID=$!
    log "viewer $VIEWER_PID (on $E2E_COMPOSITOR)"
}

stopWaylandHelpers() {
    [ -n "$POINTER_PID" ] && { exec {POINTER_IN}>&- ; stopProcess "$POINTER_PID"; }
    stopCompositor
}

# ---- windows under sway ----

swayView() { swayViews | jq -c --argjson id "$1" 'select(.id == $id)'; }

swayGeometry() { swayView "$1" | jq -r '"\(.x) \(.y) \(.w) \(.h)"' | grep .; }

swayViewsTitled() { swayViews | jq -r --arg t "$1" 'select(.name == $t) | .id'; }

# ---- windows under weston: the viewer's window is where its background is ----

WESTON_MAIN=weston-main
WESTON_NOTICE=weston-notice

# screenArea COLOUR: "X Y W H" of the box around the screen's pixels of
# COLOUR below weston's panel, whose launcher and tooltip hold the notice's
# face colour once the pointer has been elsewhere than its corner.
WESTON_PANEL=32
screenArea() {
    import -window root -depth 8 miff:- 2>/dev/null |
        convert - -crop "+0+$WESTON_PANEL" +repage -fill black +opaque "#$1" -fill white -opaque "#$1" \
            -format '%@' info: 2>/dev/null |
        awk -F'[x+]' -v top="$WESTON_PANEL" '$1 > 0 && $2 > 0 { print $3, $4 + top, $1, $2 }'
}

# The notice's OK button is no window of its own: its face, inside the notice.
OK_BUTTON=ok-button
okButton() { echo "$OK_BUTTON"; }
okButtonGeometry() {
    local x y w h
    read -r x y w h <<<"$(swayGeometry "$NOTICE_WIN")"
    [ -n "$h" ] || return 1
    grim -g "$x,$y ${w}x$h" - 2>/dev/null |
        convert png:- -fill black +opaque "#e1e1e1" -fill white -opaque "#e1e1e1" -format '%@' info: |
        awk -F'[x+]' -v x="$x" -v y="$y" '$1 > 0 && $2 > 0 { print x + $3, y + $4, $1, $2 }'
}

case $E2E_COMPOSITOR in
sway)
    windowGeometry() {
        if [ "$1" = "$OK_BUTTON" ]; then okButtonGeometry; else swayGeometry "$1"; fi
    }
    windowsTitled() { swayViewsTitled "$1"; }
    windowsOfPid() { swayViews | jq -r --argjson p "$1" 'select(.pid == $p) | .id'; }
    windowViewable() { [ "$(swayView "$1" | jq -r .visible)" = true ]; }
    windowGone() { ! windowViewable "$1"; }
    windowProperty() { swayView "$1" | jq -r .name | grep -x '.*' || return 1; }
    viewableWindowTitled() {
        local w
        for w in $(swayViewsTitled "$1"); do
            windowViewable "$w" && echo "$w" && return 0
        done
        return 1
    }
    politeClose() { swaymsg "[con_id=$1] kill" >/dev/null || fail "sway could not close $1"; }
    # sway draws the frames; wtype types keys by their keysyms (dead_acute),
    # whatever the layout, each with a keymap of its own.
    startOpenbox() { :; }
    setxkbmap() { :; }
    grabArea() { grim -g "$1,$2 ${3}x$4" - 2>/dev/null | convert png:- -depth 8 "$5:-"; }
    pixelColour() {
        grim -g "$1,$2 1x1" - 2>/dev/null | convert png:- -depth 8 txt:- |
            sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | head -n 1 | tr 'A-F' 'a-f'
    }
    ;;
weston)
    # The notice is the only window before the main one: its face.
    windowGeometry() {
        case $1 in
            "$WESTON_MAIN") screenArea "$BACKGROUND" || screenArea "$FOG_BACKGROUND" ;;
            "$WESTON_NOTICE") screenArea f0f0f0 ;;
        esac
    }
    viewableWindowTitled() {
        case $1 in
            "$MAIN_TITLE") screenArea "$BACKGROUND" | grep -q . && echo "$WESTON_MAIN" ;;
            "$NOTICE_CAPTION") screenArea f0f0f0 | grep -q . && echo "$WESTON_NOTICE" ;;
            *) return 1 ;;
        esac
    }
    windowGone() { ! windowGeometry "$1" | grep -q .; }
    # weston's pointer follows the X pointer only by its relative motion:
    # pushed into the far corner and then the near one first, it is held at
    # the screen's edges where the X pointer is, whatever motion it missed.
    pointerTo() {
        xdotool mousemove $((OUTPUT_W - 1)) $((OUTPUT_H - 1)) mousemove 0 0 mousemove "$1" "$2"
    }
    click() {
        pointerTo "$1" "$2"
        xdotool mousedown 1 mouseup 1
    }
    # weston gives its keyboard to the window it activates: X's focus stays
    # on weston.
    pressKey() {
        shift
        xdotool key --delay 50 "$@"
    }
    typeKeys() {
        local delay=$1
        shift 2
        xdotool key --delay "$delay" "$@"
    }
    ;;
esac

# The client area inside Win32's classic frame: the compositor draws its
# frame and states no size of it.
frameExtentsOf() { return 1; }

# ---- input under sway ----

# xdotool ARGS...: the commands of xdotool the scenarios use (mousemove,
# mousedown, mouseup, key, windowfocus, getmouselocation), through the
# virtual pointer and wtype.
startPointer() {
    [ -n "$POINTER_PID" ] && return 0
    [ -x "$VIRTUAL_INPUT" ] || fail "no virtual input client at $VIRTUAL_INPUT"
    coproc POINTER_PROCESS { "$VIRTUAL_INPUT" "$OUTPUT_W" "$OUTPUT_H" 2>"$SCRATCH_DIR/pointer.log"; }
    POINTER_PID=$POINTER_PROCESS_PID
    POINTER_IN=${POINTER_PROCESS[1]} POINTER_OUT=${POINTER_PROCESS[0]}
    local answer
    read -r -t 10 answer <&"$POINTER_OUT" && [ "$answer" = ok ] ||
        fail "the virtual input devices did not start: $(cat "$SCRATCH_DIR/pointer.log")"
}

pointerCommand() {
    local answer
    startPointer
    echo "$*" >&"$POINTER_IN"
    read -r -t 10 answer <&"$POINTER_OUT" && [ "$answer" = ok ] ||
        fail "the virtual pointer did not take '$*': $(cat "$SCRATCH_DIR/pointer.log")"
}

# typeKeys NAME...: xdotool key names (Return, f, shift+f, Caps_Lock), one
# after the other. Keys alone go through wtype, whose keyboard brings a
# keymap of its own each time (one level a key: a letter there has no
# capital). Where any key has modifiers or is a lock key, all of them go
# through the US keyboard that VIRTUAL_INPUT holds, as a keyboard's would
# (modifiers down, the key, modifiers up), since a lock stays on the keyboard
# that set it.
usKeyboardKey() {
    local key=$1 modifiers=() modifier
    while [[ $key == *+* ]]; do
        modifier=${key%%+*}
        case $modifier in
            shift) modifiers+=(Shift_L) ;;
            ctrl | control) modifiers+=(Control_L) ;;
            alt) modifiers+=(Alt_L) ;;
            *) fail "no modifier $modifier under sway" ;;
        esac
        key=${key#*+}
    done
    for modifier in "${modifiers[@]}"; do pointerCommand press "$modifier"; done
    pointerCommand press "$key"
    pointerCommand release "$key"
    for modifier in "${modifiers[@]}"; do pointerCommand release "$modifier"; done
}

typeNamedKeys() {
    local delay=$1 name us=0
    shift
    for name in "$@"; do
        case $name in *+* | Caps_Lock | Num_Lock) us=1 ;; esac
    done
    for name in "$@"; do
        if [ "$us" -eq 1 ]; then
            usKeyboardKey "$name"
        elif [ "${#name}" -eq 1 ]; then
            wtype "$name"
        else
            wtype -k "$name"
        fi
        [ "$delay" -gt 0 ] && sleep "$(awk -v d="$delay" 'BEGIN { print d / 1000 }')"
    done
    return 0
}

if [ "$E2E_COMPOSITOR" = sway ]; then
    xdotool() {
        local delay=0
        while [ $# -gt 0 ]; do
            case $1 in
                mousemove)
                    POINTER_X=$2 POINTER_Y=$3
                    pointerCommand move "$2" "$3"
                    shift 3
                    ;;
                mousedown | mouseup)
                    pointerCommand "${1#mouse}" "$2"
                    shift 2
                    ;;
                windowfocus)
                    swaymsg "[con_id=$2] focus" >/dev/null 2>&1
                    shift 2
                    ;;
                getmouselocation)
                    echo "X=$POINTER_X"
                    echo "Y=$POINTER_Y"
                    return 0
                    ;;
                key)
                    shift
                    if [ "${1:-}" = --delay ]; then
                        delay=$2
                        shift 2
                    fi
                    typeNamedKeys "$delay" "$@"
                    return 0
                    ;;
                *) fail "xdotool $1 has no stand-in under sway" ;;
            esac
        done
    }
fi
