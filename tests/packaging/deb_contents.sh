#!/bin/bash
# deb_contents.sh FOLDER VERSION: unpacks the one .deb in FOLDER into
# FOLDER/root with dpkg -x, and checks its file list, its control fields, the
# versions of its changelog and metainfo, that its metainfo finds the
# desktop entry it names, and that the desktop entry's icon is there. FOLDER/root stays for the tests that run
# the unpacked program.
. "$(dirname "$0")/lib.sh"
folder=$1 version=$2
deb=$(onlyFile "$folder/*.deb") || exit 1
root=$folder/root

rm -rf "$root"
dpkg -x "$deb" "$root" || fail "dpkg -x $deb failed"
expectSameList "the files of the package" "$(expectedFiles /usr)" "$(filesUnder "$root")"

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = quellmar-viewer ] || fail "package name '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "package version '$(field Version)', the project's is $version"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "architecture '$(field Architecture)'"
# dpkg-shlibdeps names the packages of the libraries the program links, with
# the least versions of the symbols it uses.
depends=$(field Depends)
names=$(tr ',' '\n' <<<"$depends" | awk '{ print $1 }')
for library in libc6 libstdc++6 libx11-6 libxcursor1 libxrandr2 libxft2; do
    grep -qxF "$library" <<<"$names" || fail "Depends lacks $library: $depends"
done
# SDL2 and its image library are no part of the program any more.
! grep -qi 'libsdl' <<<"$depends" || fail "Depends still names SDL: $depends"
grep -q '(>= ' <<<"$depends" || fail "Depends has no versions, so dpkg-shlibdeps did not make it: $depends"

# The hand-kept histories name the project's version as their newest.
newest=$(zcat "$root/usr/share/doc/quellmar-viewer/changelog.gz" | head -n 1)
[[ $newest == "quellmar-viewer ($version) "* ]] ||
    fail "the changelog's newest entry is '$newest', the project's version is $version"
release=$(grep -o -m 1 '<release version="[^"]*"' "$root/usr/share/metainfo/io.github.quellmar.viewer.metainfo.xml")
[ "$release" = "<release version=\"$version\"" ] ||
    fail "the metainfo's newest release is '$release', the project's version is $version"

# A launcher looks the icon up by the entry's Icon name in every size.
desktop_entry=$root/usr/share/applications/io.github.quellmar.viewer.desktop
icon=$(sed -n 's/^Icon=//p' "$desktop_entry")
sizes=0
for folder in "$root"/usr/share/icons/hicolor/*/apps; do
    [ -f "$folder/$icon.png" ] || fail "no icon $icon.png in $folder"
    sizes=$((sizes + 1))
done
[ "$sizes" -gt 0 ] || fail "no icons"

output=$(appstreamcli validate-tree --no-net "$root" 2>&1)
status=$?
log "$output"
if [ "$status" -ne 0 ] || grep -q '^ *[EWIP]:' <<<"$output"; then
    fail "appstreamcli validate-tree found the problems above in the installed layout"
fi
pass "$(basename "$deb"): $(wc -l < <(filesUnder "$root")) files as expected, Depends: $depends"
