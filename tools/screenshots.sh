#!/bin/bash
# Takes the README's pictures of the real program under a private Xvfb:
# the solid, the solid with fog, the solid in outline mode.
#
#   tools/screenshots.sh [VIEWER] [FOLDER]     (defaults: build/viewer, docs)
cd "$(dirname "$0")/.." || exit 1
viewer=${1:-build/viewer}
folder=${2:-docs}
. tests/e2e/lib.sh "$viewer"

startXvfb 1920 1080
openViewer
read -r x y side _ <<<"$(windowGeometry "$MAIN_WIN")"

# Let it turn a little, then stop it with a click on the background, so the
# three pictures show the same orientation.
sleep 1.5
xdotool mousemove $((x + 20)) $((y + 20)) click 1
sleep 0.5

shoot() {
    import -window root -crop "${side}x${side}+${x}+${y}" +repage -resize 50% -depth 8 "$folder/$1"
    log "wrote $folder/$1"
}
shoot solid.png
pressKey "$MAIN_WIN" f
sleep 0.5
shoot solid-fog.png
pressKey "$MAIN_WIN" f p
sleep 0.5
shoot solid-outline.png
pressKey "$MAIN_WIN" Escape
expectExitStatus 0
