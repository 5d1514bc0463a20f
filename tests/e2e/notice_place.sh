#!/bin/bash
# notice_place.sh PROGRAM SCREEN_WIDTH SCREEN_HEIGHT [openbox]: the notice's
# whole window, its frame included, is centred on the screen to within two
# pixels, or, where it is larger than the screen, kept on it; its OK button
# is on the screen either way. Under openbox the frame is the one openbox
# states; without a window manager, a Win32 dialog's fixed frame around the
# X window.
. "$(dirname "$0")/lib.sh"
screenWidth=$1 screenHeight=$2 wm=${3:-}

startXvfb "$screenWidth" "$screenHeight"
[ "$wm" = openbox ] && startOpenbox
startViewer
waitForNotice

frame=$DIALOG_FRAME
if [ "$wm" = openbox ]; then
    waitFor 5 "openbox's frame extents" frameExtentsOf "$NOTICE_WIN" >/dev/null
    frame=$(frameExtentsOf "$NOTICE_WIN")
fi
# onScreen X Y W H: the rectangle lies within the screen.
onScreen() {
    [ "$1" -ge 0 ] && [ "$2" -ge 0 ] && [ $(($1 + $3)) -le "$screenWidth" ] && [ $(($2 + $4)) -le "$screenHeight" ]
}
# The place settles once the window manager has framed the box.
sleep 1
outer=$(noticeWindowRectangle "$frame")
read -r outerX outerY outerW outerH <<<"$outer"
log "the notice's client area $(windowGeometry "$NOTICE_WIN"), frame $frame: the window $outer"

onScreen $outer || fail "the notice's window $outer is not all on the ${screenWidth}x${screenHeight} screen"
button=$(xwininfo -children -id "$NOTICE_WIN" 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) "OK".*/\1/p' | head -n 1)
[ -n "$button" ] || fail "the notice has no OK button"
onScreen $(windowGeometry "$button") || fail "the OK button at '$(windowGeometry "$button")' is off the screen"
if [ "$outerW" -le "$screenWidth" ] && [ "$outerH" -le "$screenHeight" ]; then
    dx=$((2 * outerX + outerW - screenWidth)) dy=$((2 * outerY + outerH - screenHeight))
    # Twice the offset of the centres, so within two pixels is within four.
    [ "${dx#-}" -le 4 ] && [ "${dy#-}" -le 4 ] ||
        fail "the notice's window $outer is not centred on the ${screenWidth}x${screenHeight} screen: its centre is off by ($((dx / 2)), $((dy / 2)))"
fi
pressKey "$NOTICE_WIN" Return
waitForMainWindow
pass "the notice's window $outer on the ${screenWidth}x${screenHeight} screen${wm:+ under $wm}"
