#!/bin/bash
# Takes the README's pictures of the real program under a private Xvfb:
# the solid, the solid with fog, the solid in outline mode, all from
# build/viewer, and the solid from viewer.exe under Wine.
#
#   tools/screenshots.sh [VIEWER] [FOLDER] [VIEWER_EXE]
#       (defaults: build/viewer, docs, build-windows/viewer.exe)
#
# Each program runs in a script of its own (this one again, with
# SCREENSHOTS_OF set to linux or wine), with its own Xvfb and clean-up.
# Wine runs in the prefix WINE_PREFIX, build/wine-prefix unless told: the
# end-to-end tests' prefix, so not while they run.
cd "$(dirname "$0")/.." || exit 1
viewer=${1:-build/viewer}
folder=${2:-docs}
exe=${3:-build-windows/viewer.exe}

if [ -z "${SCREENSHOTS_OF:-}" ]; then
    SCREENSHOTS_OF=linux bash "$0" "$viewer" "$folder" "$exe" || exit 1
    if [ -f "$exe" ]; then
        SCREENSHOTS_OF=wine bash "$0" "$viewer" "$folder" "$exe" || exit 1
    else
        echo "no $exe (make windows builds it): $folder/viewer-exe-wine.png stays as it is" >&2
    fi
    exit 0
fi

PROGRAM_KIND=$SCREENSHOTS_OF
if [ "$PROGRAM_KIND" = wine ]; then
    WINE_PREFIX=${WINE_PREFIX:-$PWD/build/wine-prefix}
    . tests/e2e/lib.sh "$exe"
else
    . tests/e2e/lib.sh "$viewer"
fi

startXvfb 1920 1080
openViewer
read -r x y width height <<<"$(windowGeometry "$MAIN_WIN")"

# Let it turn a little, then stop it with a click on the background, so the
# pictures show the same orientation.
sleep 1.5
xdotool mousemove $((x + 20)) $((y + 20)) click 1
sleep 0.5

shoot() {
    import -window root -crop "${width}x${height}+${x}+${y}" +repage -resize 50% -depth 8 "$folder/$1"
    log "wrote $folder/$1"
}
if [ "$SCREENSHOTS_OF" = wine ]; then
    # Wine without a window manager draws no frame: the client area alone.
    shoot viewer-exe-wine.png
else
    shoot solid.png
    pressKey "$MAIN_WIN" f
    sleep 0.5
    shoot solid-fog.png
    pressKey "$MAIN_WIN" f p
    sleep 0.5
    shoot solid-outline.png
fi
pressKey "$MAIN_WIN" Escape
expectExitStatus 0
