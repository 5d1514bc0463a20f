#!/bin/bash
# metainfo_valid.sh METAINFO SCREENSHOT: appstreamcli finds nothing to
# report, not even an info, offline (it always prints its verdict, so
# quiet.sh cannot judge), and the size the metainfo gives its screenshot is
# that of the picture SCREENSHOT.
. "$(dirname "$0")/lib.sh"

output=$(appstreamcli validate --no-net "$1" 2>&1)
status=$?
log "$output"
[ "$status" -eq 0 ] || fail "appstreamcli exited with status $status"
! grep -q '^[EWIP]:' <<<"$output" || fail "appstreamcli reported the problems above"
stated=$(sed -n 's/.*<image [^>]*width="\([0-9]*\)" height="\([0-9]*\)".*/\1x\2/p' "$1")
actual=$(identify -format '%wx%h' "$2") || fail "cannot read the size of $2"
[ "$stated" = "$actual" ] || fail "the metainfo gives the screenshot the size '$stated', the picture is $actual"
pass "$1 is valid AppStream metainfo; its screenshot is $actual"
