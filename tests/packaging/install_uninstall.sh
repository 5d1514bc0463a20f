#!/bin/bash
# install_uninstall.sh BUILD SOURCE paths|partial|clean|twice|root: make
# install and make uninstall of the built tree BUILD, in a scratch copy of
# the clone's Makefile and install scripts; each case ends with the scratch
# tree exactly as it was before the install.
#   paths    DESTDIR and PREFIX with spaces, ";", quotes, "$", a leading "-",
#            a line end and non-ASCII letters: the files land at exactly
#            that path, and uninstall removes them and the folders the
#            install made, and nothing beside them
#   partial  an install that fails part-way (a file stands where a folder
#            must go, which stops root as well): what it wrote before is
#            recorded and uninstalled; files that were there before stay
#   clean    make clean between install and uninstall: the record, in the
#            clone, outlives the build tree
#   twice    uninstall again, and uninstall with nothing installed: a plain
#            message and status 0; an install over an install, kept in a
#            record of its own, removes the files by that record alone
#   root     what make install runs for root: the install alone, no
#            packages, no configuring, no building
. "$(dirname "$0")/lib.sh"
build=$1 source=$2 case=$3

scratch=$(mktemp -d -t viewer-install.XXXXXX)
trap 'chmod -R u+w "$scratch" 2>/dev/null; rm -rf "$scratch"' EXIT
clone=$scratch/clone
makeClone "$source" "$clone"
log=$scratch/log

# installAt DESTDIR PREFIX [MAKE ARGS...]: make install-built of the build
# tree; fails with make's output.
installAt() {
    local dest=$1 prefix=$2
    shift 2
    inClone "$clone" install-built "BUILD=$build" "DESTDIR=$dest" "PREFIX=$prefix" "$@" >"$log" 2>&1 ||
        fail "make install with DESTDIR '$dest', PREFIX '$prefix' failed: $(cat "$log")"
}

uninstallAll() {
    inClone "$clone" uninstall "$@" >"$log" 2>&1 || fail "make uninstall failed: $(cat "$log")"
}

# expectInstalled ROOT: every file of the install is there, below ROOT.
expectInstalled() {
    local file
    while IFS= read -r file; do
        [ -f "$1$file" ] || fail "no $file below '$1' after the install: $(cat "$log")"
    done < <(expectedFiles "")
}

case $case in
    paths)
        # DESTDIR (relative to the clone) ^ PREFIX ^ a file beside them that stays
        rows=(
            "stage/semi;colon^/usr/local^stage/semi"
            "with space/two  spaces^/opt/my apps^with space/two"
            "q\"uote's^/usr/local^q\"uote"
            "dollar\$HOME\$(BUILD)\${x}\`echo hi\`^/opt/\$x^dollar"
            "-rf stage^/-p^-rf"
            "ünï/€^/usr/local^ünï/bystander"
            $'new\nline^/usr/local^new'
        )
        for row in "${rows[@]}"; do
            dest=${row%%^*} rest=${row#*^}
            prefix=${rest%%^*} bystander=${rest#*^}
            mkdir -p "$(dirname "$clone/$bystander")"
            echo "another program's" >"$clone/$bystander"
            treeListing "$clone" >"$scratch/before"
            installAt "$dest" "$prefix"
            expectInstalled "$clone/$dest$prefix"
            uninstallAll
            treeListing "$clone" >"$scratch/after"
            expectSameTree "DESTDIR '$dest', PREFIX '$prefix': the tree after uninstalling differs" \
                "$scratch/before" "$scratch/after"
        done
        pass "install and uninstall with ${#rows[@]} kinds of path: exactly the installed files come and go"
        ;;
    partial)
        root=$clone/root
        prefix=/usr/local
        # Files of others: one where the metainfo folder must go, and one at
        # the manual page's path, which the install does not reach.
        mkdir -p "$root$prefix/share/man/man1"
        echo "not a folder" >"$root$prefix/share/metainfo"
        echo "another install's page" >"$root$prefix/share/man/man1/quellmar-viewer.1.gz"
        treeListing "$clone" >"$scratch/before"
        ! inClone "$clone" install-built "BUILD=$build" "DESTDIR=$root" "PREFIX=$prefix" >"$log" 2>&1 ||
            fail "the install succeeded with a file where the folder share/metainfo must go"
        [ -f "$root$prefix/bin/quellmar-viewer" ] || fail "the install failed before it wrote the program: $(cat "$log")"
        uninstallAll
        treeListing "$clone" >"$scratch/after"
        expectSameTree "after a failed install and uninstalling, the tree differs" "$scratch/before" "$scratch/after"
        pass "an install that failed part-way is uninstalled; files that were there before stay"
        ;;
    clean)
        # A build tree of the clone's own that installs the real one's files.
        mkdir "$clone/build"
        cp "$build/cmake_install.cmake" "$clone/build/" || fail "no cmake_install.cmake in $build"
        root=$scratch/root
        mkdir -p "$root/usr/local/bin"
        treeListing "$root" >"$scratch/before"
        inClone "$clone" install-built "DESTDIR=$root" >"$log" 2>&1 || fail "make install failed: $(cat "$log")"
        expectInstalled "$root/usr/local"
        inClone "$clone" clean >"$log" 2>&1 || fail "make clean failed: $(cat "$log")"
        [ ! -e "$clone/build" ] || fail "make clean left the build tree"
        uninstallAll
        grep -q '^Removed .*/bin/quellmar-viewer$' "$log" || fail "make uninstall did not remove the program: $(cat "$log")"
        treeListing "$root" >"$scratch/after"
        expectSameTree "after make clean and make uninstall, the tree differs" "$scratch/before" "$scratch/after"
        pass "make clean between install and uninstall: the record outlives the build tree"
        ;;
    twice)
        record=$scratch/record
        root=$scratch/root
        for round in "nothing installed" "after an install" "again"; do
            [ "$round" = "after an install" ] && installAt "$root" /usr "INSTALL_RECORD=$record"
            inClone "$clone" uninstall "INSTALL_RECORD=$record" >"$scratch/out" 2>"$scratch/err" ||
                fail "make uninstall $round: status $?, $(cat "$scratch/out" "$scratch/err")"
            [ ! -s "$scratch/err" ] || fail "make uninstall $round wrote on stderr: $(cat "$scratch/err")"
            if [ "$round" != "after an install" ]; then
                [ "$(cat "$scratch/out")" = "Nothing to uninstall: no install is recorded in '$record'." ] ||
                    fail "make uninstall $round says: $(cat "$scratch/out")"
            fi
        done
        [ ! -e "$root" ] || fail "the install's folders are left: $(find "$root")"
        # The second install finds every file in place and up to date.
        installAt "$root" /usr "INSTALL_RECORD=$scratch/first"
        installAt "$root" /usr "INSTALL_RECORD=$scratch/second"
        uninstallAll "INSTALL_RECORD=$scratch/second"
        [ -z "$(find "$root" ! -type d)" ] || fail "uninstalling by the second record leaves: $(find "$root" ! -type d)"
        pass "make uninstall with nothing installed, and twice: a plain message, status 0"
        ;;
    root)
        # make -n lists the commands; the install's own is the only one.
        inClone "$clone" -n install INSTALL_BY_ROOT=0 "BUILD=$build" >"$scratch/commands" 2>&1 ||
            fail "make -n install failed: $(cat "$scratch/commands")"
        [ "$(grep -c . "$scratch/commands")" -eq 1 ] && grep -q 'packaging/install\.sh' "$scratch/commands" ||
            fail "make install by root runs more than the install:
$(cat "$scratch/commands")"
        inClone "$clone" -n install INSTALL_BY_ROOT= "BUILD=$build" >"$scratch/commands" 2>&1
        grep -q 'cmake --build' "$scratch/commands" ||
            fail "make install by a user does not build first:
$(cat "$scratch/commands")"
        pass "make install by root only installs"
        ;;
    *) fail "unknown case: $case" ;;
esac
