#!/bin/bash
# lintian_clean.sh FOLDER: lintian finds nothing in the one .deb in FOLDER,
# at every level it has: errors, warnings, infos, pedantic and experimental
# tags.
. "$(dirname "$0")/lib.sh"
deb=$(onlyFile "$1/*.deb") || exit 1

# Lintian warns on stderr when run as root; only its tags count.
output=$(lintian --info --display-info --pedantic --display-experimental --fail-on none "$deb" 2>/dev/null)
status=$?
[ "$status" -eq 0 ] || fail "lintian exited with status $status: $output"
tags=$(grep -E '^[EWIPXCO]: ' <<<"$output")
[ -z "$tags" ] || fail "lintian found:
$output"
pass "lintian: nothing to report on $(basename "$deb")"
