#!/bin/bash
# wayland_window_size.sh VIEWER SCREEN_WIDTH SCREEN_HEIGHT SIDE [SCALE [TRANSFORM]]:
# under a compositor (E2E_COMPOSITOR) the window's outer rectangle is SIDE x
# SIDE, 80 % of the output's height in its device pixels. At an integer
# SCALE (sway's output scale) the window is drawn in the output's device
# pixels: the compositor sees a surface of the client area over the scale,
# rounded up. An output of a mode SCREEN_WIDTH x SCREEN_HEIGHT turned by
# TRANSFORM (sway's: 90, flipped-270, ...) a quarter is as high as the
# mode is wide. Under sway, which draws its own frame and
# states no size of it, the client area is the one inside Win32's classic
# frame; under weston, which draws none, libdecor's frame is the window's,
# so the client area is as wide as the side and its title bar takes the
# rest of the height.
. "$(dirname "$0")/lib.sh"
screenWidth=$1 screenHeight=$2 side=$3 scale=${4:-1} transform=${5:-normal}
export SWAY_SCALE=$scale SWAY_TRANSFORM=$transform
[ -n "${E2E_COMPOSITOR:-}" ] || fail "wayland_window_size.sh runs under a compositor (E2E_COMPOSITOR)"

startXvfb "$screenWidth" "$screenHeight"
openViewer
read -r _ _ width height <<<"$(windowGeometry "$MAIN_WIN")"
case $E2E_COMPOSITOR in
    sway)
        read -r _ _ expectedWidth expectedHeight <<<"$(clientGeometryOf "0 0 $side $side")"
        expectedWidth=$(((expectedWidth + scale - 1) / scale)) expectedHeight=$(((expectedHeight + scale - 1) / scale))
        [ "$width $height" = "$expectedWidth $expectedHeight" ] ||
            fail "the client area is ${width}x$height, expected ${expectedWidth}x$expectedHeight"
        ;;
    weston)
        [ "$width" -eq "$side" ] || fail "the client area is $width wide, expected the side, $side"
        [ "$height" -lt "$side" ] && [ "$height" -gt $((side - 60)) ] ||
            fail "the client area is $height high, expected the side less a title bar: $side less up to 60"
        ;;
esac
expectRunning
pressKey "$MAIN_WIN" Escape
expectExitStatus 0
pass "client area ${width}x$height (at scale $scale) of a $side-pixel square on a ${screenWidth}x${screenHeight} output (transform $transform)"
