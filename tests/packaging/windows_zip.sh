#!/bin/bash
# windows_zip.sh FOLDER VERSION: the zip of the Windows build in FOLDER holds
# exactly viewer.exe, README.txt and copyright.txt in one folder named after
# the package; the program is a 32-bit GUI program, the two texts plain text
# with CRLF line ends, the copyright the package's own.
. "$(dirname "$0")/lib.sh"
folder=$1 version=$2
name=quellmar-viewer-$version-win32
zip=$(onlyFile "$folder/$name.zip") || exit 1

entries=$(cmake -E tar tf "$zip" | LC_ALL=C sort) || fail "cannot list $zip"
expectSameList "the files of the zip" "$name/README.txt
$name/copyright.txt
$name/viewer.exe" "$(grep -v '/$' <<<"$entries")"

unpacked=$folder/unpacked
rm -rf "$unpacked"
mkdir -p "$unpacked"
(cd "$unpacked" && cmake -E tar xf "$zip") || fail "cannot unpack $zip"
exe=$unpacked/$name/viewer.exe

case $(file -b "$exe") in
    "PE32 executable (GUI) Intel 80386"*) ;;
    *) fail "viewer.exe is $(file -b "$exe")" ;;
esac
for text in README.txt copyright.txt; do
    readme=$unpacked/$name/$text
    case $(file -b "$readme") in
        "ASCII text, with CRLF line terminators") ;;
        *) fail "$text is $(file -b "$readme")" ;;
    esac
    # file judges by the start of a file; every line must end in CRLF.
    bare=$(grep -c -v $'\r$' "$readme")
    [ "$bare" -eq 0 ] || fail "$text has $bare line(s) without CR"
    [ "$(tail -c 2 "$readme" | od -An -c | tr -d ' ')" = '\r\n' ] || fail "$text does not end with CRLF"
done
cmp -s <(tr -d '\r' <"$unpacked/$name/copyright.txt") "$(dirname "$0")/../../packaging/copyright" ||
    fail "copyright.txt is not the package's copyright file"
readme=$unpacked/$name/README.txt
grep -q "Version $version\." "$readme" || fail "README.txt does not name version $version"
rm -rf "$unpacked"
pass "$(basename "$zip"): viewer.exe, a CRLF README.txt and copyright.txt"
