#!/bin/bash
# notice_dpi.sh VIEWER: the notice follows the screen's dots per inch. Each
# case is a 3840x2160 screen whose resources set Xft.dpi (or none, for 96)
# before the viewer starts; the notice's OK button is Win32's 75x23 scaled by
# dpi/96, the box and its text scale with the first case's by the same
# factor, the text lies inside the box with room on both sides, and its
# darkest pixels are black at every depth. Each notice is then dismissed with
# Return, the main window comes, and Escape ends the program with status 0.
# With no font for fontconfig the box falls back to a core X font, whose
# sizes depend on the fonts the X server has, so only the button, the room
# around the text and the dismissal are checked there.
. "$(dirname "$0")/lib.sh"

# DPI DEPTH FONTS: fonts "xft" is fontconfig's own configuration, "none" one
# that finds no font at all. The first case is the measure of the others.
cases=(
    "96 24 xft"
    "144 24 xft"
    "192 24 xft"
    "192 16 xft"
    "192 24 none"
)

# A fontconfig configuration with no font directory.
noFonts=$E2E_DIR/no-fonts.conf
cat >"$noFonts" <<'CONF'
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig></fontconfig>
CONF

# okButton: the notice's child window titled "OK".
okButton() {
    xwininfo -children -id "$NOTICE_WIN" 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) "OK".*/\1/p' | head -n 1
}

# near VALUE EXPECTED SHARE: VALUE within SHARE (0.1: 10 %) of EXPECTED.
near() {
    awk -v v="$1" -v e="$2" -v s="$3" 'BEGIN { d = v - e; if (d < 0) d = -d; exit !(d <= s * e) }'
}

# ratio A B: A / B to two decimals.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# product A B: A * B.
product() { awk -v a="$1" -v b="$2" 'BEGIN { print a * b }'; }

# scaledPixels PIXELS DPI: a 96-dpi measure at DPI, rounded.
scaledPixels() { awk -v p="$1" -v d="$2" 'BEGIN { printf "%d", p * d / 96 + 0.5 }'; }

baseWidth="" baseHeight="" baseText=""
for row in "${cases[@]}"; do
    read -r dpi depth fonts <<<"$row"
    name="$dpi dpi, $depth bits, fonts: $fonts"
    log "case: $name"
    startXvfb 3840 2160 "$depth"
    if [ "$dpi" != 96 ]; then
        echo "Xft.dpi: $dpi" | xrdb -nocpp -merge || fail "xrdb could not set Xft.dpi"
    fi
    fontEnvironment=()
    [ "$fonts" = none ] && fontEnvironment=(FONTCONFIG_FILE="$noFonts")
    startViewer "${fontEnvironment[@]}"
    waitForNotice

    read -r x y width height <<<"$(windowGeometry "$NOTICE_WIN")"
    button=$(okButton)
    [ -n "$button" ] || fail "$name: the notice has no OK button"
    read -r _ by bw bh <<<"$(windowGeometry "$button")"
    button96="$(scaledPixels 75 "$dpi") x $(scaledPixels 23 "$dpi")"
    [ "$bw x $bh" = "$button96" ] || fail "$name: the OK button is $bw x $bh, expected $button96"

    # The text: what is darker than mid-grey above the button. Its bounding
    # box, as ImageMagick trims around it: WIDTHxHEIGHT+LEFT+TOP.
    textArea=$E2E_DIR/text.png
    import -window root -crop "${width}x$((by - y))+${x}+${y}" +repage "$textArea" 2>/dev/null ||
        fail "$name: the grab of the notice failed"
    IFS='x+' read -r textWidth textHeight textLeft _ <<<"$(convert "$textArea" -colorspace gray -threshold 50% \
        -negate -format '%@' info:)"
    [ "${textHeight:-0}" -gt 1 ] || fail "$name: no text above the OK button"
    room=$(scaledPixels 6 "$dpi")
    if [ "$textLeft" -lt "$room" ] || [ $((width - textLeft - textWidth)) -lt "$room" ]; then
        fail "$name: the text spans $textLeft to $((textLeft + textWidth)) of a box $width wide"
    fi
    darkest='%[fx:int(255*minima.r)] %[fx:int(255*minima.g)] %[fx:int(255*minima.b)]'
    read -r red green blue <<<"$(convert "$textArea" -format "$darkest" info:)"
    if [ "$red" -gt 32 ] || [ "$green" -gt 32 ] || [ "$blue" -gt 32 ]; then
        fail "$name: the text's darkest channels are $red $green $blue, not black"
    fi
    log "$name: box ${width}x$height, button ${bw}x$bh, text ${textHeight} rows high, ${textWidth} wide"

    if [ -z "$baseWidth" ]; then
        baseWidth=$width baseHeight=$height baseText=$textHeight
    elif [ "$fonts" = xft ]; then
        scale=$(ratio "$dpi" 96)
        if ! near "$width" "$(product "$baseWidth" "$scale")" 0.1 ||
            ! near "$height" "$(product "$baseHeight" "$scale")" 0.1; then
            fail "$name: the box is ${width}x$height, $(ratio "$width" "$baseWidth") and" \
                "$(ratio "$height" "$baseHeight") times the 96-dpi box's ${baseWidth}x$baseHeight, expected $scale"
        fi
        near "$textHeight" "$(product "$baseText" "$scale")" 0.15 ||
            fail "$name: the text is $textHeight rows high, $(ratio "$textHeight" "$baseText") times the" \
                "$baseText rows at 96 dpi, expected $scale"
    fi

    pressKey "$NOTICE_WIN" Return
    waitForMainWindow
    pressKey "$MAIN_WIN" Escape
    expectExitStatus 0
    stopProcess "$XVFB_PID"
    XVFB_PID=""
done
pass "the notice scales with Xft.dpi: ${#cases[@]} cases"
