#!/bin/bash
# windows_zip.sh FOLDER VERSION: the zip of the Windows build in FOLDER holds
# exactly viewer.exe and README.txt in one folder named after the package;
# the program is a 32-bit GUI program, the README plain text with CRLF line
# ends.
. "$(dirname "$0")/lib.sh"
folder=$1 version=$2
name=quellmar-viewer-$version-win32
zip=$(onlyFile "$folder/$name.zip") || exit 1

entries=$(cmake -E tar tf "$zip" | LC_ALL=C sort) || fail "cannot list $zip"
expectSameList "the files of the zip" "$name/README.txt
$name/viewer.exe" "$(grep -v '/$' <<<"$entries")"

unpacked=$folder/unpacked
rm -rf "$unpacked"
mkdir -p "$unpacked"
(cd "$unpacked" && cmake -E tar xf "$zip") || fail "cannot unpack $zip"
exe=$unpacked/$name/viewer.exe readme=$unpacked/$name/README.txt

case $(file -b "$exe") in
    "PE32 executable (GUI) Intel 80386"*) ;;
    *) fail "viewer.exe is $(file -b "$exe")" ;;
esac
case $(file -b "$readme") in
    "ASCII text, with CRLF line terminators") ;;
    *) fail "README.txt is $(file -b "$readme")" ;;
esac
# file judges by the start of a file; every line must end in CRLF.
bare=$(grep -c -v $'\r$' "$readme")
[ "$bare" -eq 0 ] || fail "README.txt has $bare line(s) without CR"
[ "$(tail -c 2 "$readme" | od -An -c | tr -d ' ')" = '\r\n' ] || fail "README.txt does not end with CRLF"
grep -q "Version $version\." "$readme" || fail "README.txt does not name version $version"
rm -rf "$unpacked"
pass "$(basename "$zip"): viewer.exe and a CRLF README.txt"
