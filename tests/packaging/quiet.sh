#!/bin/bash
# quiet.sh COMMAND...: a checker that must succeed and have nothing to say:
# its warnings and hints fail the test as its errors do.
. "$(dirname "$0")/lib.sh"

output=$("$@" 2>&1)
status=$?
[ -z "$output" ] || log "$output"
[ "$status" -eq 0 ] || fail "$1 exited with status $status"
[ -z "$output" ] || fail "$1 reported the lines above"
pass "$*: no findings"
