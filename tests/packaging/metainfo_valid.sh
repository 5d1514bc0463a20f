#!/bin/bash
# metainfo_valid.sh METAINFO: appstreamcli finds nothing to report, not even
# an info, offline. (It always prints its verdict, so quiet.sh cannot judge.)
. "$(dirname "$0")/lib.sh"

output=$(appstreamcli validate --no-net "$1" 2>&1)
status=$?
log "$output"
[ "$status" -eq 0 ] || fail "appstreamcli exited with status $status"
! grep -q '^[EWIP]:' <<<"$output" || fail "appstreamcli reported the problems above"
pass "$1 is valid AppStream metainfo"
