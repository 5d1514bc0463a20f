#!/bin/bash
# notice_first.sh VIEWER [return|escape|space|click [DEPTH]]: the notice
# comes first, captioned exactly and in its own colours on a screen of DEPTH
# bits (24 unless told); the program has no window of its own until the
# notice is dismissed (with Return, Escape, Space, or a click on its OK
# button), then the main window appears.
. "$(dirname "$0")/lib.sh"
how=${1:-return} depth=${2:-24}

# sameColour RRGGBB RRGGBB: each channel within what 16 bits a pixel keep.
sameColour() {
    local i a b
    for i in 0 2 4; do
        a=$((16#${1:$i:2})) b=$((16#${2:$i:2}))
        [ $((a > b ? a - b : b - a)) -le 8 ] || return 1
    done
}

# okButton: the notice's child window titled "OK" (a compositor's stand-in
# has its own).
declare -F okButton >/dev/null || okButton() {
    xwininfo -children -id "$NOTICE_WIN" 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) "OK".*/\1/p' | head -n 1
}

startXvfb 1024 768 "$depth"
startViewer
waitForNotice

found=0
for property in _NET_WM_NAME WM_NAME; do
    if caption=$(windowProperty "$NOTICE_WIN" "$property"); then
        found=1
        [ "$caption" = "$NOTICE_CAPTION" ] || fail "$property of the notice is '$caption'"
    fi
done
[ "$found" -eq 1 ] || fail "the notice has no caption"

# The face of our layer's box, inside its edge, is the light grey it asks
# for. (Wine draws its own box in its own theme.)
face=""
if [ "$PROGRAM_KIND" = linux ]; then
    read -r x y _ _ <<<"$(windowGeometry "$NOTICE_WIN")"
    face=$(pixelColour $((x + 2)) $((y + 2)))
    sameColour "$face" f0f0f0 || fail "the notice's face is #$face on a ${depth}-bit screen, expected #f0f0f0"
fi

# No other window of the program on the screen, and none with the main
# window's title at all, for as long as the notice stays up. (Wine keeps
# hidden helper windows of its own for every program.)
viewableWindowsOfPid() {
    local w
    for w in $(windowsOfPid "$1"); do
        windowViewable "$w" && echo "$w"
    done
    return 0
}
for i in $(seq 10); do
    others=$( (viewableWindowsOfPid "$VIEWER_PID"; windowsTitled "$MAIN_TITLE") | grep -vx "$NOTICE_WIN" | sort -u)
    [ -z "$others" ] || fail "window(s) $others exist while the notice is up"
    windowViewable "$NOTICE_WIN" || fail "the notice went away by itself"
    sleep 0.2
done

case $how in
    return) pressKey "$NOTICE_WIN" Return ;;
    escape) pressKey "$NOTICE_WIN" Escape ;;
    space) pressKey "$NOTICE_WIN" space ;;
    click)
        button=$(okButton)
        [ -n "$button" ] || fail "the notice has no OK button"
        read -r x y w h <<<"$(windowGeometry "$button")"
        click $((x + w / 2)) $((y + h / 2))
        ;;
    *) fail "unknown way to dismiss the notice: $how" ;;
esac
waitForMainWindow
waitFor "$WAIT_SECONDS" "the notice to go away" windowGone "$NOTICE_WIN"
expectRunning
pass "notice first${face:+ (face #$face at ${depth} bits)}, dismissed by $how, then the main window"
