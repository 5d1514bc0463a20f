#!/bin/bash
# icon_resource.sh SCRIPT ICO: SCRIPT, which also draws the desktop's icons,
# still writes exactly the checked-in ICO, byte for byte.
. "$(dirname "$0")/lib.sh"
script=$1 ico=$2
scratch=$(mktemp -d -t viewer-icon.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
python3 "$script" "$scratch/viewer.ico" || fail "$script failed"
cmp "$scratch/viewer.ico" "$ico" || fail "$script draws another $(basename "$ico") than the one checked in"
pass "$(basename "$ico") is what $(basename "$script") draws"
