# compare.awk LAYER_LOG WINE_LOG: compares two conformance logs row by row.
#
# Plain rows must be equal and in the same order. A row marked "? " may be
# missing from either log. Rows marked "~NAME " form a block of a known
# difference: the blocks of the two logs (either may be empty) may differ,
# and each is reported, as differing or matching, under its name. Within a
# row, "~NAME{VALUE}" is one known difference in one field: the rows must
# agree apart from such values, and values that differ are reported.
# Exits 0 when the logs agree up to their marks, 1 at the first row that
# does not, with the rows around it.

function kind(row) {
    if (substr(row, 1, 2) == "? ") return "?"
    if (substr(row, 1, 1) == "~") return "~"
    return "="
}
# masked(row): the row with the values of its marked fields left out.
function masked(row,    out) {
    out = ""
    while (match(row, /~[A-Za-z0-9-]+\{[^}]*\}/)) {
        out = out substr(row, 1, RSTART - 1) substr(row, RSTART, index(substr(row, RSTART), "{"))  "}"
        row = substr(row, RSTART + RLENGTH)
    }
    return out row
}
function same(x, y) {
    if (x == y) return 1
    if (masked(x) != masked(y)) return 0
    fieldDifferences[x "\n      wine:  " y] = 1
    return 1
}
function blockName(row) { return substr(row, 2, index(row, " ") - 2) }
function show(label, rows, count, from,    i) {
    printf "  %s:\n", label
    for (i = from - 3; i <= from + 3; i++)
        if (i >= 1 && i <= count) printf "    %s %4d  %s\n", (i == from ? ">" : " "), i, rows[i]
    if (from > count) printf "    >  end of log\n"
}
# block(rows, count, start, name): the rows of block NAME from START, joined.
function block(rows, count, start, name,    text) {
    text = ""
    blockEnd = start
    while (blockEnd <= count && kind(rows[blockEnd]) == "~" && blockName(rows[blockEnd]) == name) {
        text = text "\n      " rows[blockEnd]
        blockEnd++
    }
    return text
}

FNR == 1 { file++ }
file == 1 { a[++na] = $0 }
file == 2 { b[++nb] = $0 }

END {
    i = 1; j = 1; differences = 0
    while (i <= na || j <= nb) {
        ka = i <= na ? kind(a[i]) : ""
        kb = j <= nb ? kind(b[j]) : ""
        if (ka == "~" || kb == "~") {
            name = ka == "~" ? blockName(a[i]) : blockName(b[j])
            textA = block(a, na, i, name); i = blockEnd
            textB = block(b, nb, j, name); j = blockEnd
            differences++
            if (textA == textB) {
                printf "known difference %s: the logs agree here%s\n", name, textA
            } else {
                printf "known difference %s:\n    layer:%s\n    wine:%s\n", name, \
                    textA == "" ? " (nothing)" : textA, textB == "" ? " (nothing)" : textB
            }
            continue
        }
        if (ka == "?" && kb == "?" && same(a[i], b[j])) { i++; j++; continue }
        if (ka == "?" && !same(a[i], b[j])) { i++; continue }
        if (kb == "?" && !same(a[i], b[j])) { j++; continue }
        if (i <= na && j <= nb && same(a[i], b[j])) { i++; j++; continue }
        printf "the logs differ at layer row %d, wine row %d:\n", i, j
        show("layer", a, na, i)
        show("wine", b, nb, j)
        exit 1
    }
    for (row in fieldDifferences) {
        printf "known difference in a field:\n      layer: %s\n", row
        differences++
    }
    printf "the logs agree (%d rows on our layer, %d under Wine, %d known differences)\n", na, nb, differences
}
