#!/bin/bash
# Runs the table program built against mingw-w64's headers and the one built
# against ours under Wine, and fails with a unified diff unless every line
# agrees.
#
#   compare_tables.sh PREFIX MINGW_TABLE OUR_TABLE
set -u
prefix=$1
mingwTable=$2
ourTable=$3
wine="$(dirname "$0")/../../tools/wine.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# msvcrt writes text-mode line ends.
for side in mingw ours; do
    if [ $side = mingw ]; then program=$mingwTable; else program=$ourTable; fi
    if ! env -u DISPLAY "$wine" "$prefix" "$program" >"$work/$side.raw"; then
        echo "$(basename "$program") failed under Wine" >&2
        exit 1
    fi
    tr -d '\r' <"$work/$side.raw" >"$work/$side"
done
if [ ! -s "$work/mingw" ]; then
    echo "the mingw-w64 table is empty" >&2
    exit 1
fi
if ! diff -u --label "mingw-w64 headers" --label "platform/windows.h, windowsx.h" "$work/mingw" "$work/ours"; then
    echo "our Win32 headers differ from mingw-w64's in the lines above" >&2
    exit 1
fi
echo "$(wc -l <"$work/mingw") lines alike: constants, functions, layouts, macros"
