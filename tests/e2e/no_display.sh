#!/bin/bash
# no_display.sh VIEWER unset|missing: with DISPLAY unset, or naming a display
# where no server runs, the program exits with status 1 and one line on stderr.
. "$(dirname "$0")/lib.sh"
how=$1

case $how in
    unset) startViewer -u DISPLAY ;;
    missing)
        # A display number far above those Xvfb -displayfd hands out, checked
        # to have no server.
        display=":$((6000 + $$ % 1000))"
        ! xdpyinfo -display "$display" >/dev/null 2>&1 || fail "a server answers on $display"
        startViewer DISPLAY="$display"
        ;;
    *) fail "unknown case: $how" ;;
esac

expectExitStatus 1
lines=$(awk 'END { print NR }' "$E2E_DIR/viewer.stderr")
[ "$lines" -eq 1 ] || fail "stderr holds $lines line(s), expected one: '$(viewerStderr)'"
[ -n "$(tr -d '[:space:]' <"$E2E_DIR/viewer.stderr")" ] || fail "the line on stderr is blank"
pass "no display ($how): status 1, '$(viewerStderr)'"
