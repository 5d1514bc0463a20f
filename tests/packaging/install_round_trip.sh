#!/bin/bash
# install_round_trip.sh BUILD SOURCE: make install into a scratch DESTDIR
# puts exactly the expected files under /usr/local, and make uninstall
# removes exactly those again: files of other programs in the same folders
# stay, the program's own documentation folder goes.
. "$(dirname "$0")/lib.sh"
build=$1 source=$2
prefix=/usr/local

scratch=$(mktemp -d -t viewer-install.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
root=$scratch/root
record=$scratch/installed-files
clone=$scratch/clone
makeClone "$source" "$clone"

# Another program's files, where ours go too.
mkdir -p "$root$prefix/bin" "$root$prefix/share/doc/other" "$root$prefix/share/man/man1"
touch "$root$prefix/bin/other" "$root$prefix/share/doc/other/copyright" "$root$prefix/share/man/man1/other.1.gz"
others=$(filesUnder "$root")

inClone "$clone" install-built "BUILD=$build" "DESTDIR=$root" "PREFIX=$prefix" "INSTALL_RECORD=$record" \
    >"$scratch/install.log" 2>&1 || fail "make install failed: $(cat "$scratch/install.log")"

ours=$(expectedFiles "$prefix")
expectSameList "the files in DESTDIR" "$(LC_ALL=C sort <<<"$others
$ours")" "$(filesUnder "$root")"
# The record's files: its f entries, NUL-ended, each with the SHA-256 of what
# was written.
expectSameList "the files of the record" "$(expectedFiles "$root$prefix")" \
    "$(tr '\0' '\n' <"$record" | sed -n 's/^f[0-9a-f]\{64\}//p' | LC_ALL=C sort)"
program=$root$prefix/bin/quellmar-viewer
tr '\0' '\n' <"$record" | grep -qxF "f$(sha256sum <"$program" | cut -c 1-64)$program" ||
    fail "the record does not hold what was written as the program"
[ -x "$root$prefix/bin/quellmar-viewer" ] || fail "the program is not executable"

inClone "$clone" uninstall "INSTALL_RECORD=$record" >"$scratch/uninstall.log" 2>&1 ||
    fail "make uninstall failed: $(cat "$scratch/uninstall.log")"
expectSameList "the files left after uninstalling" "$others" "$(filesUnder "$root")"
[ ! -e "$root$prefix/share/doc/quellmar-viewer" ] || fail "the program's doc folder is left"
[ -d "$root$prefix/share/doc/other" ] || fail "another program's doc folder went too"
[ ! -e "$record" ] || fail "the record of the install is left"
pass "install and uninstall under DESTDIR: $(wc -l <<<"$ours") files, and nothing else touched"
