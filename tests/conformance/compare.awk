# compare.awk LAYER_LOG WINE_LOG: compares two conformance logs row by row.
#
# Plain rows must be equal and in the same order. Every mark narrows what
# may differ, by a rule of its own name below; a mark without a rule fails.
#
#   "+ ROW"          the row comes once or more at this place: how many times
#                    may differ, but it comes at least once in both logs.
#   "~NAME{VALUE}"   one field known to differ: the rows must agree apart
#                    from such values, and the two values must keep NAME's
#                    rule (fieldRule).
#   "~NAME ROW"      rows of a block known to differ, which ends where its
#                    rows end: the two blocks (either may be empty) must keep
#                    NAME's rule (blockRule).
# Exits 0 when the logs agree up to their marks, 1 at the first row or
# block that does not, with the rows around it.

function kind(row) {
    if (substr(row, 1, 2) == "+ ") return "+"
    if (substr(row, 1, 1) == "~") return "~"
    return "="
}
# masked(row): the row with the values of its marked fields left out.
function masked(row,    out) {
    out = ""
    while (match(row, /~[A-Za-z0-9-]+\{[^}]*\}/)) {
        out = out substr(row, 1, RSTART - 1) substr(row, RSTART, index(substr(row, RSTART), "{")) "}"
        row = substr(row, RSTART + RLENGTH)
    }
    return out row
}
# fields(row, names, values): the marked fields of a row, in order.
function fields(row, names, values,    n, mark, open) {
    n = 0
    while (match(row, /~[A-Za-z0-9-]+\{[^}]*\}/)) {
        mark = substr(row, RSTART, RLENGTH)
        open = index(mark, "{")
        names[++n] = substr(mark, 2, open - 2)
        values[n] = substr(mark, open + 1, length(mark) - open - 1)
        row = substr(row, RSTART + RLENGTH)
    }
    return n
}
# size(text, wh): "WxH" into wh[1], wh[2]; 1 when the text is one.
function size(text, wh) {
    if (text !~ /^[0-9]+x[0-9]+$/) return 0
    split(text, wh, "x")
    return 1
}
# fieldRule(name, ours, wines): 1 when the two values of field NAME differ
# only as NAME allows; otherwise 0, with the reason in ruleBroken.
function fieldRule(name, ours, wines,    a, b, pa, pb) {
    ruleBroken = ""
    if (name == "wm-frame") {
        # "WxH frame CX,CY,CAPTION": a client size with the frame metrics in
        # use. Under a window manager our layer takes its frame off the
        # outer size, Wine Win32's classic frame (4, 4, 19); the outer sizes
        # agree.
        split(ours, pa, /[ ,]/); split(wines, pb, /[ ,]/)
        if (pa[2] == "frame" && pb[2] == "frame" && size(pa[1], a) && size(pb[1], b) &&
            pb[3] == 4 && pb[4] == 4 && pb[5] == 19 &&
            a[1] + 2 * pa[3] == b[1] + 8 && a[2] + 2 * pa[4] + pa[5] == b[2] + 27) return 1
        ruleBroken = "the outer sizes differ, or Wine's frame is not Win32's classic one"
        return 0
    }
    if (name == "wm-frame-area") {
        # "X,Y WxH outer FX,FY FWxFH": the client area, and the outermost X
        # window holding it. Ours lies inside the window manager's frame,
        # which is the outer rectangle; Wine's outer rectangle is its client
        # area grown by Win32's classic frame (4, 23, 4, 4), wherever the
        # window manager's frame goes. The two outer rectangles agree.
        split(ours, pa, /[ ,]/); split(wines, pb, /[ ,]/)
        if (pa[4] == "outer" && pb[4] == "outer" && size(pa[7], a) && size(pb[3], b) &&
            pa[5] == pb[1] - 4 && pa[6] == pb[2] - 23 && a[1] == b[1] + 8 && a[2] == b[2] + 27) return 1
        ruleBroken = "our window manager's frame is not Wine's client area grown by Win32's frame"
        return 0
    }
    if (name == "format-numbers") {
        # Each system numbers its own list of configurations.
        if (ours ~ /^[1-9][0-9]*$/ && wines ~ /^[1-9][0-9]*$/) return 1
        ruleBroken = "a format number or count is not a positive number"
        return 0
    }
    if (name == "wine-keeps-outside-size") {
        # "WxH held HxH given GxG": ours is back at the size it holds, Wine's
        # X window keeps the size given from outside.
        split(ours, pa, " "); split(wines, pb, " ")
        if (pa[2] == "held" && pa[4] == "given" && pb[2] == "held" && pb[4] == "given" &&
            size(pa[1], a) && pa[1] == pa[3] && pb[1] == pb[5]) return 1
        ruleBroken = "ours is not at its held size, or Wine's not at the size given"
        return 0
    }
    if (name == "default-palette") {
        # Whether SelectPalette found a palette selected before: none on our
        # layer, Win32's stock default palette under Wine.
        if (ours == "0" && wines == "1") return 1
        ruleBroken = "not: none before on ours, the default palette under Wine"
        return 0
    }
    if (name == "realized-entries") {
        # RealizePalette on a display without a palette: ours counts the
        # palette's 256 entries, Wine maps none.
        if (ours == "256" && wines == "0") return 1
        ruleBroken = "not: 256 entries on ours, none under Wine"
        return 0
    }
    if (name == "wine-notice-unmoved") {
        # "ON, AT-ORIGIN": ours is centred on the primary monitor; Wine's
        # box is centred on an area of the primary's size at the X screen's
        # top-left, not moved to where the primary lies, unless its process
        # has taken the monitors' layout before the box is placed (a race
        # inside Wine, lost in most runs): then it is on the primary too.
        if (ours == "1, 0" && (wines == "0, 1" || wines == "1, 0")) return 1
        ruleBroken = "not: ours centred on the primary, Wine's at the screen's top-left or on the primary"
        return 0
    }
    ruleBroken = "no rule for the mark ~" name
    return 0
}
function same(x, y,    n, i, namesA, valuesA, namesB, valuesB) {
    if (x == y && index(x, "~") == 0) return 1
    if (masked(x) != masked(y)) return 0
    n = fields(x, namesA, valuesA)
    fields(y, namesB, valuesB)
    for (i = 1; i <= n; i++) {
        if (!fieldRule(namesA[i], valuesA[i], valuesB[i])) {
            fieldBroken = "~" namesA[i] ": " ruleBroken
            return 0
        }
    }
    if (n > 0) fieldDifferences[x "\n      wine:  " y] = 1
    return 1
}
function blockName(row) { return substr(row, 2, index(row, " ") - 2) }
function blockRow(row) { return substr(row, index(row, " ") + 1) }
function show(label, rows, count, from,    i) {
    printf "  %s:\n", label
    for (i = from - 3; i <= from + 3; i++)
        if (i >= 1 && i <= count) printf "    %s %4d  %s\n", (i == from ? ">" : " "), i, rows[i]
    if (from > count) printf "    >  end of log\n"
}
# block(rows, count, start, name, out): the rows of block NAME from START,
# without their mark, into out[1..]; returns their number and leaves the
# row after the block in blockEnd.
function block(rows, count, start, name, out,    n) {
    n = 0
    blockEnd = start
    while (blockEnd <= count && kind(rows[blockEnd]) == "~" && blockName(rows[blockEnd]) == name) {
        out[++n] = blockRow(rows[blockEnd])
        blockEnd++
    }
    return n
}
function joined(rows, n,    i, text) {
    if (n == 0) return " (nothing)"
    text = ""
    for (i = 1; i <= n; i++) text = text "\n      " rows[i]
    return text
}
# motionRule: motion may be merged, so how many WM_MOUSEMOVE rows come may
# differ; every other row must be the same, in the same order, and so must
# the last motion before each of them and before the block's end.
function motionRule(ra, na, rb, nb,    i, j, lastA, lastB) {
    i = 1; j = 1
    while (i <= na + 1 || j <= nb + 1) {
        lastA = ""; lastB = ""
        while (i <= na && ra[i] ~ / WM_MOUSEMOVE /) lastA = ra[i++]
        while (j <= nb && rb[j] ~ / WM_MOUSEMOVE /) lastB = rb[j++]
        if (!same(lastA, lastB)) { ruleBroken = "the last motion differs: " lastA " | " lastB; return 0 }
        if (i > na && j > nb) return 1
        if (i > na || j > nb || !same(ra[i], rb[j])) {
            ruleBroken = "a row other than motion differs: " ra[i] " | " rb[j]
            return 0
        }
        i++; j++
    }
    return 1
}
# fixedSizeRule: a window manager neither resizes nor maximizes our window,
# whose size it is told is fixed, so nothing comes; Wine's comes with the
# WM_SIZE of each new size, the size handler's SetWindowPos back, with what
# that sends, and paints. The handler's call must return.
function fixedSizeRule(ra, na, rb, nb,    j, sizes, open) {
    if (na != 0) { ruleBroken = "our layer's window logged rows: " ra[1]; return 0 }
    sizes = 0; open = 0
    for (j = 1; j <= nb; j++) {
        if (rb[j] ~ /^sent hwnd[0-9]+ WM_SIZE SIZE_(RESTORED|MAXIMIZED) [0-9]+x[0-9]+$/) sizes++
        else if (rb[j] ~ /^ *sent hwnd[0-9]+ WM_SIZE SIZE_(RESTORED|MAXIMIZED) /) continue
        else if (rb[j] ~ /^ *> SetWindowPos SWP_NOMOVE /) open++
        else if (rb[j] ~ /^ *< SetWindowPos = 1$/) open--
        else if (rb[j] !~ /^posted hwnd[0-9]+ WM_PAINT$/) { ruleBroken = "Wine's row is not one of a resize: " rb[j]; return 0 }
    }
    if (sizes == 0 || open != 0) { ruleBroken = "Wine's block holds no resize, or its SetWindowPos did not return 1"; return 0 }
    return 1
}
# ownerActivationRule: as an owned message box goes, Wine activates its
# owner, which is not shown yet: WM_QUERYNEWPALETTE and WM_SETFOCUS to it,
# and nothing else; our layer's box leaves the owner alone.
function ownerActivationRule(ra, na, rb, nb) {
    if (na == 0 && nb == 2 && rb[1] ~ /^ *sent hwnd[0-9]+ WM_QUERYNEWPALETTE$/ &&
        rb[2] ~ /^ *sent hwnd[0-9]+ WM_SETFOCUS$/) return 1
    ruleBroken = "not: nothing on ours, the owner's activation under Wine"
    return 0
}
# wineNoDeadKeysRule: a dead key and the key after it. Ours gives Win32's
# WM_DEADCHAR first, then one or two WM_CHAR (what the two compose, or the
# accent and the key's own character); Wine's X11 driver gives no
# WM_DEADCHAR and at most one WM_CHAR, X's composition, or nothing where X's
# input method swallowed a key that does not combine.
function wineNoDeadKeysRule(ra, na, rb, nb,    i) {
    if (na < 2 || ra[1] !~ /^posted hwnd[0-9]+ WM_DEADCHAR /) {
        ruleBroken = "our layer gave no WM_DEADCHAR first, or no character after it"
        return 0
    }
    for (i = 2; i <= na; i++)
        if (ra[i] !~ /^posted hwnd[0-9]+ WM_CHAR /) { ruleBroken = "our row is no WM_CHAR: " ra[i]; return 0 }
    if (na > 3) { ruleBroken = "our layer gave more than two characters"; return 0 }
    if (nb > 1 || (nb == 1 && rb[1] !~ /^posted hwnd[0-9]+ WM_CHAR /)) {
        ruleBroken = "Wine gave more than one WM_CHAR"
        return 0
    }
    return 1
}
function blockRule(name, ra, na, rb, nb) {
    ruleBroken = ""
    if (name == "wine-no-dead-keys") return wineNoDeadKeysRule(ra, na, rb, nb)
    if (name == "owner-activation") return ownerActivationRule(ra, na, rb, nb)
    if (name == "motion-coalescing") return motionRule(ra, na, rb, nb)
    if (name == "fixed-size") return fixedSizeRule(ra, na, rb, nb)
    ruleBroken = "no rule for the block ~" name
    return 0
}
function differ(why) {
    printf "the logs differ at layer row %d, wine row %d%s:\n", i, j, why == "" ? "" : " (" why ")"
    show("layer", a, na, i)
    show("wine", b, nb, j)
    exit 1
}
# run(rows, count, start, out): the row repeated from START on ("+ "
# rows equal to it), its count, and the row after them in runEnd.
function run(rows, count, start,    n) {
    n = 0
    runEnd = start
    while (runEnd <= count && kind(rows[runEnd]) == "+" && rows[runEnd] == rows[start]) { n++; runEnd++ }
    return n
}

FNR == 1 { file++ }
file == 1 { a[++na] = $0 }
file == 2 { b[++nb] = $0 }

END {
    i = 1; j = 1; differences = 0
    while (i <= na || j <= nb) {
        ka = i <= na ? kind(a[i]) : ""
        kb = j <= nb ? kind(b[j]) : ""
        fieldBroken = ""
        if (ka == "~" || kb == "~") {
            name = ka == "~" ? blockName(a[i]) : blockName(b[j])
            split("", rowsA); split("", rowsB)
            countA = block(a, na, i, name, rowsA); endA = blockEnd
            countB = block(b, nb, j, name, rowsB); endB = blockEnd
            if (!blockRule(name, rowsA, countA, rowsB, countB))
                differ("block ~" name ": " ruleBroken)
            i = endA; j = endB
            differences++
            printf "known difference %s:\n    layer:%s\n    wine:%s\n", name, joined(rowsA, countA), joined(rowsB, countB)
            continue
        }
        if (ka == "+" || kb == "+") {
            if (ka != "+" || kb != "+" || !same(a[i], b[j]))
                differ("a row that comes once or more is missing from one log")
            countA = run(a, na, i); i = runEnd
            countB = run(b, nb, j); j = runEnd
            if (countA != countB) {
                differences++
                printf "known difference in a count: %s, %d times on our layer, %d under Wine\n", substr(a[i - 1], 3), countA, countB
            }
            continue
        }
        if (i <= na && j <= nb && same(a[i], b[j])) { i++; j++; continue }
        differ(fieldBroken)
    }
    for (row in fieldDifferences) {
        printf "known difference in a field:\n      layer: %s\n", row
        differences++
    }
    printf "the logs agree (%d rows on our layer, %d under Wine, %d known differences)\n", na, nb, differences
}
