#!/bin/bash
# compare_test.sh: compare.awk against hand-made pairs of logs, each of
# which must agree or must differ. A pair is a "== agree|differ: WHAT"
# line, then our layer's rows after "-- layer" and Wine's after "-- wine".
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
SCRATCH=$(mktemp -d -t compare_test.XXXXXX)
trap 'rm -rf "$SCRATCH"' EXIT

failures=0
check() {
    local expected=$1 what=$2 result=agree
    awk -f "$HERE/compare.awk" "$SCRATCH/layer" "$SCRATCH/wine" >"$SCRATCH/out" 2>&1 || result=differ
    if [ "$result" != "$expected" ]; then
        echo "FAIL: $what: the logs $result, expected: $expected"
        sed 's/^/    /' "$SCRATCH/out"
        failures=$((failures + 1))
    else
        echo "ok: $what ($expected)"
    fi
}

expected="" what="" side=""
while IFS= read -r line; do
    case "$line" in
    "== "*)
        [ -n "$expected" ] && check "$expected" "$what"
        expected=${line#== }
        what=${expected#*: }
        expected=${expected%%:*}
        : >"$SCRATCH/layer"
        : >"$SCRATCH/wine"
        ;;
    "-- layer") side=layer ;;
    "-- wine") side=wine ;;
    "#"* | "") ;;
    *) printf '%s\n' "$line" >>"$SCRATCH/$side" ;;
    esac
done <<'PAIRS'
# Field marks: under a window manager a client size differs by the frames
# in use, and by nothing else.
== agree: the same outer size less openbox's frame and less Win32's
-- layer
sent hwnd1 WM_SIZE SIZE_RESTORED ~wm-frame{862x843 frame 1,1,19}
-- wine
sent hwnd1 WM_SIZE SIZE_RESTORED ~wm-frame{856x837 frame 4,4,19}
== differ: a client size of 0x0 against the frame's
-- layer
sent hwnd1 WM_SIZE SIZE_RESTORED ~wm-frame{0x0 frame 1,1,19}
-- wine
sent hwnd1 WM_SIZE SIZE_RESTORED ~wm-frame{856x837 frame 4,4,19}
== differ: the whole outer size as the client size
-- layer
sent hwnd1 WM_SIZE SIZE_RESTORED ~wm-frame{864x864 frame 1,1,19}
-- wine
sent hwnd1 WM_SIZE SIZE_RESTORED ~wm-frame{856x837 frame 4,4,19}
== differ: Wine's frame other than Win32's classic one
-- layer
sent hwnd1 WM_SIZE SIZE_RESTORED ~wm-frame{862x843 frame 1,1,19}
-- wine
sent hwnd1 WM_SIZE SIZE_RESTORED ~wm-frame{862x843 frame 1,1,19}
== differ: a client size without its frame
-- layer
sent hwnd1 WM_SIZE SIZE_RESTORED ~wm-frame{862x843}
-- wine
sent hwnd1 WM_SIZE SIZE_RESTORED ~wm-frame{856x837 frame 4,4,19}
== differ: a plain size that differs
-- layer
sent hwnd1 WM_SIZE SIZE_RESTORED 500x400
-- wine
sent hwnd1 WM_SIZE SIZE_RESTORED 856x837
== differ: a mark with no rule
-- layer
ChoosePixelFormat = ~anything{1}
-- wine
ChoosePixelFormat = ~anything{2}
== agree: format numbers of each system's own
-- layer
ChoosePixelFormat = ~format-numbers{39}
-- wine
ChoosePixelFormat = ~format-numbers{73}
== differ: no format at all
-- layer
ChoosePixelFormat = ~format-numbers{0}
-- wine
ChoosePixelFormat = ~format-numbers{73}
== agree: openbox's frame is Wine's client area grown by Win32's frame
-- layer
client area at ~wm-frame-area{1,20 862x843 outer 0,0 864x864}
-- wine
client area at ~wm-frame-area{4,23 856x837 outer 3,3 858x862}
== differ: our outer rectangle elsewhere
-- layer
client area at ~wm-frame-area{101,120 862x843 outer 100,100 864x864}
-- wine
client area at ~wm-frame-area{4,23 856x837 outer 3,3 858x862}
== differ: our outer rectangle of another size
-- layer
client area at ~wm-frame-area{1,20 864x864 outer 0,0 866x885}
-- wine
client area at ~wm-frame-area{4,23 856x837 outer 3,3 858x862}
== differ: a client area that differs without a window manager
-- layer
client area at 0,0 864x864
-- wine
client area at 4,23 856x837
== agree: ours back at the held size, Wine's at the size given
-- layer
after an outside resize: client area ~wine-keeps-outside-size{856x837 held 856x837 given 500x400}
-- wine
after an outside resize: client area ~wine-keeps-outside-size{500x400 held 856x837 given 500x400}
== differ: ours kept the size given from outside
-- layer
after an outside resize: client area ~wine-keeps-outside-size{500x400 held 856x837 given 500x400}
-- wine
after an outside resize: client area ~wine-keeps-outside-size{500x400 held 856x837 given 500x400}
== agree: no palette before on ours, the default one under Wine; 256 entries against none
-- layer
SelectPalette: a previous palette ~default-palette{0}, not ours 1
RealizePalette = ~realized-entries{256}
-- wine
SelectPalette: a previous palette ~default-palette{1}, not ours 1
RealizePalette = ~realized-entries{0}
== differ: no palette before on either
-- layer
SelectPalette: a previous palette ~default-palette{0}, not ours 1
-- wine
SelectPalette: a previous palette ~default-palette{0}, not ours 1
== differ: Wine realized entries
-- layer
RealizePalette = ~realized-entries{256}
-- wine
RealizePalette = ~realized-entries{256}
== agree: ours centred on the primary, Wine's at the screen's top-left
-- layer
the notice centred on the primary, at the screen's top-left: ~wine-notice-unmoved{1, 0}
-- wine
the notice centred on the primary, at the screen's top-left: ~wine-notice-unmoved{0, 1}
== differ: ours centred across the monitors' border
-- layer
the notice centred on the primary, at the screen's top-left: ~wine-notice-unmoved{0, 0}
-- wine
the notice centred on the primary, at the screen's top-left: ~wine-notice-unmoved{0, 1}
== agree: both centred on the primary, where Wine placed its box after taking the layout
-- layer
the notice centred on the primary, at the screen's top-left: ~wine-notice-unmoved{1, 0}
-- wine
the notice centred on the primary, at the screen's top-left: ~wine-notice-unmoved{1, 0}
== differ: ours at the screen's top-left where Wine's is on the primary
-- layer
the notice centred on the primary, at the screen's top-left: ~wine-notice-unmoved{0, 1}
-- wine
the notice centred on the primary, at the screen's top-left: ~wine-notice-unmoved{1, 0}
== differ: Wine's box neither on the primary nor at the screen's top-left
-- layer
the notice centred on the primary, at the screen's top-left: ~wine-notice-unmoved{1, 0}
-- wine
the notice centred on the primary, at the screen's top-left: ~wine-notice-unmoved{0, 0}
# Repeated rows: how many may differ, but at least one comes, at its place.
== agree: two paints against one
-- layer
sent hwnd1 WM_SIZE SIZE_RESTORED 500x400
+ posted hwnd1 WM_PAINT
+ posted hwnd1 WM_PAINT
-- end
-- wine
sent hwnd1 WM_SIZE SIZE_RESTORED 500x400
+ posted hwnd1 WM_PAINT
-- end
== differ: no paint after a resize
-- layer
sent hwnd1 WM_SIZE SIZE_RESTORED 500x400
-- end
-- wine
sent hwnd1 WM_SIZE SIZE_RESTORED 500x400
+ posted hwnd1 WM_PAINT
-- end
== differ: the paint moved past a plain row
-- layer
+ posted hwnd1 WM_PAINT
sent hwnd1 WM_SIZE SIZE_RESTORED 500x400
-- end
-- wine
sent hwnd1 WM_SIZE SIZE_RESTORED 500x400
+ posted hwnd1 WM_PAINT
-- end
# Motion blocks: the count may differ; the rest and the last motion may not.
== agree: fewer motions, the same last one before the press
-- layer
~motion-coalescing posted hwnd1 WM_MOUSEMOVE (20,20) 0
~motion-coalescing posted hwnd1 WM_MOUSEMOVE (219,30) 0
posted hwnd1 WM_LBUTTONDOWN (219,30) MK_LBUTTON
~motion-coalescing posted hwnd1 WM_MOUSEMOVE (150,110) MK_LBUTTON
~motion-coalescing posted hwnd1 WM_MOUSEMOVE (121,130) MK_LBUTTON
posted hwnd1 WM_LBUTTONUP (121,130) 0
-- wine
~motion-coalescing posted hwnd1 WM_MOUSEMOVE (20,20) 0
~motion-coalescing posted hwnd1 WM_MOUSEMOVE (100,20) 0
~motion-coalescing posted hwnd1 WM_MOUSEMOVE (219,30) 0
posted hwnd1 WM_LBUTTONDOWN (219,30) MK_LBUTTON
~motion-coalescing posted hwnd1 WM_MOUSEMOVE (121,130) MK_LBUTTON
posted hwnd1 WM_LBUTTONUP (121,130) 0
== differ: every motion between press and release dropped
-- layer
~motion-coalescing posted hwnd1 WM_MOUSEMOVE (219,30) 0
posted hwnd1 WM_LBUTTONDOWN (219,30) MK_LBUTTON
posted hwnd1 WM_LBUTTONUP (121,130) 0
-- wine
~motion-coalescing posted hwnd1 WM_MOUSEMOVE (219,30) 0
posted hwnd1 WM_LBUTTONDOWN (219,30) MK_LBUTTON
~motion-coalescing posted hwnd1 WM_MOUSEMOVE (150,110) MK_LBUTTON
~motion-coalescing posted hwnd1 WM_MOUSEMOVE (121,130) MK_LBUTTON
posted hwnd1 WM_LBUTTONUP (121,130) 0
== differ: another last motion before the release
-- layer
posted hwnd1 WM_LBUTTONDOWN (219,30) MK_LBUTTON
~motion-coalescing posted hwnd1 WM_MOUSEMOVE (150,110) MK_LBUTTON
posted hwnd1 WM_LBUTTONUP (121,130) 0
-- wine
posted hwnd1 WM_LBUTTONDOWN (219,30) MK_LBUTTON
~motion-coalescing posted hwnd1 WM_MOUSEMOVE (121,130) MK_LBUTTON
posted hwnd1 WM_LBUTTONUP (121,130) 0
== differ: a press inside a motion block dropped
-- layer
~motion-coalescing posted hwnd1 WM_MOUSEMOVE (219,30) 0
~motion-coalescing posted hwnd1 WM_MOUSEMOVE (121,130) MK_LBUTTON
-- wine
~motion-coalescing posted hwnd1 WM_MOUSEMOVE (219,30) 0
~motion-coalescing posted hwnd1 WM_LBUTTONDOWN (219,30) MK_LBUTTON
~motion-coalescing posted hwnd1 WM_MOUSEMOVE (121,130) MK_LBUTTON
== differ: a block holding WM_DESTROY against nothing
-- layer
-- phase 1
~motion-coalescing sent hwnd1 WM_DESTROY
-- end
-- wine
-- phase 1
-- end
# The owner's activation as its box goes: only under Wine, only those two.
== agree: Wine activates the owner, ours leaves it
-- layer
    > MessageBoxA
    < MessageBoxA = 1
-- wine
    > MessageBoxA
~owner-activation       sent hwnd1 WM_QUERYNEWPALETTE
~owner-activation       sent hwnd1 WM_SETFOCUS
    < MessageBoxA = 1
== differ: a paint among the owner's messages
-- layer
    > MessageBoxA
    < MessageBoxA = 1
-- wine
    > MessageBoxA
~owner-activation       sent hwnd1 WM_QUERYNEWPALETTE
~owner-activation       sent hwnd1 WM_PAINT
    < MessageBoxA = 1
== differ: our box sends the owner something
-- layer
    > MessageBoxA
~owner-activation       sent hwnd1 WM_DESTROY
    < MessageBoxA = 1
-- wine
    > MessageBoxA
~owner-activation       sent hwnd1 WM_QUERYNEWPALETTE
~owner-activation       sent hwnd1 WM_SETFOCUS
    < MessageBoxA = 1
# The fixed-size block: nothing on our layer, a resize and its return on Wine.
== agree: Wine's resize and the handler's call back, against nothing
-- layer
-- phase 1
-- phase 2
-- wine
-- phase 1
~fixed-size sent hwnd1 WM_SIZE SIZE_RESTORED 500x400
~fixed-size   > SetWindowPos SWP_NOMOVE 864x864
~fixed-size     sent hwnd1 WM_SIZE SIZE_RESTORED ~wm-frame{856x837 frame 4,4,19}
~fixed-size     < SetWindowPos = 1
~fixed-size posted hwnd1 WM_PAINT
-- phase 2
== differ: our layer's window resized after all
-- layer
-- phase 1
~fixed-size sent hwnd1 WM_SIZE SIZE_RESTORED 500x400
-- phase 2
-- wine
-- phase 1
~fixed-size sent hwnd1 WM_SIZE SIZE_RESTORED 500x400
~fixed-size   > SetWindowPos SWP_NOMOVE 864x864
~fixed-size   < SetWindowPos = 1
-- phase 2
== differ: Wine's block runs on to the end
-- layer
-- phase 1
-- wine
-- phase 1
~fixed-size sent hwnd1 WM_SIZE SIZE_RESTORED 500x400
~fixed-size   > SetWindowPos SWP_NOMOVE 864x864
~fixed-size   < SetWindowPos = 1
~fixed-size -- end
~fixed-size sent hwnd1 WM_DESTROY
== differ: the handler's call never returned
-- layer
-- phase 1
-- wine
-- phase 1
~fixed-size sent hwnd1 WM_SIZE SIZE_RESTORED 500x400
~fixed-size   > SetWindowPos SWP_NOMOVE 864x864
PAIRS
check "$expected" "$what"

[ "$failures" -eq 0 ] || { echo "$failures pairs compared wrongly"; exit 1; }
