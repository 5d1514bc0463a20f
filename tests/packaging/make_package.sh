#!/bin/bash
# make_package.sh CPACK_CONFIG GENERATOR FOLDER: CPack's package of a build
# folder, made afresh in FOLDER, as make package makes it.
. "$(dirname "$0")/lib.sh"
config=$1 generator=$2 folder=$3

rm -rf "$folder"
mkdir -p "$folder"
cpack --config "$config" -G "$generator" -B "$folder" >"$folder/cpack.log" 2>&1 ||
    fail "cpack failed: $(cat "$folder/cpack.log")"
pass "$(grep 'package:.*generated' "$folder/cpack.log")"
