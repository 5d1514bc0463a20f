#!/bin/bash
# install_uninstall.sh BUILD SOURCE CASE: make install and make uninstall of
# the built tree BUILD, in a scratch copy of the clone's Makefile and install
# scripts; each case ends with the scratch tree exactly as it was before the
# install.
#   paths     DESTDIR and PREFIX with spaces, ";", quotes, "$", a backslash,
#             a leading "-", a line end and non-ASCII letters: the files land
#             at exactly that path, and uninstall removes them and the
#             folders the install made, and nothing beside them
#   prefix    PREFIX with ".." is refused, one with doubled and trailing
#             slashes is the folder it names
#   foreign   another's file at an install path, and one where a folder must
#             go: the install names them and changes nothing; a file changed
#             after the install stays when the rest is uninstalled
#   clean     make clean between install and uninstall: the record, in the
#             clone, outlives the build tree
#   twice     uninstall again, and uninstall with nothing installed: a plain
#             message and status 0; an install over our own install with the
#             same record, then one uninstall, leaves the tree as before; an
#             install by another record finds the files another's
#   record    a record that others could have changed is refused whole, and
#             an entry that names another's file deletes nothing of theirs
#   root      what make install runs for root: the install alone, no
#             packages, no configuring, no building; root's install and
#             uninstall in a user's clone leave no file of root's in it, and
#             root refuses a record that the user could change
#   unwritable  a user's install into a prefix it may not write fails in at
#             most three lines that name the folder and the way out, before
#             anything is built
#   desktop   installed with PREFIX=~/.local, the desktop entry, launched as
#             a desktop does, runs the program with a PATH that lacks
#             ~/.local/bin
. "$(dirname "$0")/lib.sh"
build=$1 source=$2 case=$3

# needRoot: the case acts as root and as another user (nobody); a test run
# by anyone else leaves it out.
needRoot() {
    [ "$(id -u)" -eq 0 ] && return 0
    log "SKIP: the case $case needs root, to act as root and as another user"
    exit 77
}
asUser() { setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$@"; }

scratch=$(mktemp -d -t viewer-install.XXXXXX)
trap 'chmod -R u+w "$scratch" 2>/dev/null; rm -rf "$scratch"' EXIT
clone=$scratch/clone
makeClone "$source" "$clone"
log=$scratch/log

# The record of the installs, unless a case names another: never root's
# own, outside the scratch folder.
record=$scratch/record

# installAt DESTDIR PREFIX [MAKE ARGS...]: make install-built of the build
# tree; fails with make's output.
installAt() {
    local dest=$1 prefix=$2
    shift 2
    inClone "$clone" install-built "BUILD=$build" "DESTDIR=$dest" "PREFIX=$prefix" "INSTALL_RECORD=$record" "$@" \
        >"$log" 2>&1 || fail "make install with DESTDIR '$dest', PREFIX '$prefix' failed: $(cat "$log")"
}

uninstallAll() {
    inClone "$clone" uninstall "INSTALL_RECORD=$record" "$@" >"$log" 2>&1 || fail "make uninstall failed: $(cat "$log")"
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
            'back\\slash^/opt/a\\b^back'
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
    prefix)
        # PREFIX /../x would lead from DESTDIR into the area around it.
        area=$scratch/area
        root=$area/root
        mkdir -p "$root"
        treeListing "$area" >"$scratch/before"
        ! inClone "$clone" install-built "BUILD=$build" "DESTDIR=$root" "PREFIX=/../x" "INSTALL_RECORD=$scratch/record" \
            >"$log" 2>&1 || fail "an install with PREFIX /../x succeeded: $(cat "$log")"
        grep -q "PREFIX '/../x' holds" "$log" || fail "the refusal of PREFIX /../x does not say why: $(cat "$log")"
        treeListing "$area" >"$scratch/after"
        expectSameTree "a refused PREFIX /../x changed the tree" "$scratch/before" "$scratch/after"
        installAt "$root" "//opt//x/" "INSTALL_RECORD=$scratch/record"
        expectInstalled "$root/opt/x"
        uninstallAll "INSTALL_RECORD=$scratch/record"
        treeListing "$area" >"$scratch/after"
        expectSameTree "after PREFIX //opt//x/ and uninstalling, the tree differs" "$scratch/before" "$scratch/after"
        pass "PREFIX with '..' is refused; one with extra slashes is the folder it names"
        ;;
    foreign)
        root=$clone/root
        prefix=/usr/local
        # Files of others: a program at ours' path, a file where the
        # metainfo folder must go.
        mkdir -p "$root$prefix/bin" "$root$prefix/share"
        echo "another program" >"$root$prefix/bin/quellmar-viewer"
        echo "not a folder" >"$root$prefix/share/metainfo"
        treeListing "$clone" >"$scratch/before"
        ! inClone "$clone" install-built "BUILD=$build" "DESTDIR=$root" "PREFIX=$prefix" "INSTALL_RECORD=$record" \
            >"$log" 2>&1 || fail "the install succeeded over another program's file: $(cat "$log")"
        for path in "$root$prefix/bin/quellmar-viewer" "$root$prefix/share/metainfo"; do
            grep -qF "$path" "$log" || fail "the install does not name $path: $(cat "$log")"
        done
        treeListing "$clone" >"$scratch/after"
        expectSameTree "a refused install changed the tree" "$scratch/before" "$scratch/after"
        uninstallAll
        treeListing "$clone" >"$scratch/after"
        expectSameTree "uninstalling after a refused install changed the tree" "$scratch/before" "$scratch/after"
        # Installed into a free tree, then one file changed by its user and
        # another replaced by a link: those stay, the rest goes.
        root=$scratch/free
        installAt "$root" "$prefix"
        entry=$root$prefix/share/applications/io.github.quellmar.viewer.desktop
        page=$root$prefix/share/man/man1/quellmar-viewer.1.gz
        echo "NoDisplay=true" >>"$entry"
        rm "$page" && ln -s /etc/hostname "$page"
        uninstallAll
        [ -f "$entry" ] && [ -L "$page" ] || fail "uninstall removed a file changed after the install: $(cat "$log")"
        [ "$(filesUnder "$root" | wc -l)" -eq 2 ] || fail "uninstall left more than the two changed files: $(filesUnder "$root")"
        pass "another's files stop the install, which names them; files changed since the install stay"
        ;;
    clean)
        # A build tree of the clone's own that installs the real one's files.
        mkdir -p "$clone/build/packaging"
        cp "$build/packaging/cmake_install.cmake" "$clone/build/packaging/" ||
            fail "no packaging/cmake_install.cmake in $build"
        root=$scratch/root
        mkdir -p "$root/usr/local/bin"
        treeListing "$root" >"$scratch/before"
        inClone "$clone" install-built "DESTDIR=$root" INSTALL_RECORD=installed-files >"$log" 2>&1 ||
            fail "make install failed: $(cat "$log")"
        expectInstalled "$root/usr/local"
        inClone "$clone" clean >"$log" 2>&1 || fail "make clean failed: $(cat "$log")"
        [ ! -e "$clone/build" ] || fail "make clean left the build tree"
        uninstallAll INSTALL_RECORD=installed-files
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
        # Our own install again, with its record: one uninstall takes all.
        installAt "$root" /usr "INSTALL_RECORD=$record"
        installAt "$root" /usr "INSTALL_RECORD=$record"
        uninstallAll "INSTALL_RECORD=$record"
        [ ! -e "$root" ] || fail "one uninstall after two installs leaves: $(find "$root")"
        # Another record's install finds the files another's.
        installAt "$root" /usr "INSTALL_RECORD=$scratch/first"
        treeListing "$root" >"$scratch/before"
        ! inClone "$clone" install-built "BUILD=$build" "DESTDIR=$root" PREFIX=/usr "INSTALL_RECORD=$scratch/second" \
            >"$log" 2>&1 || fail "an install by another record overwrote the first's files"
        treeListing "$root" >"$scratch/after"
        expectSameTree "the refused second install changed the tree" "$scratch/before" "$scratch/after"
        uninstallAll "INSTALL_RECORD=$scratch/first"
        [ ! -e "$root" ] || fail "uninstalling by the first record leaves: $(find "$root")"
        pass "make uninstall with nothing installed, and twice: a plain message, status 0; reinstalling is undone by one uninstall"
        ;;
    record)
        needRoot
        root=$scratch/root
        installAt "$root" /usr/local "INSTALL_RECORD=$scratch/record"
        victim=$scratch/victim
        echo "root's own file" >"$victim"
        hash=$(sha256sum <"$victim" | cut -c 1-64)
        treeListing "$scratch" >"$scratch/before"
        # A record another user could write: that user names root's file,
        # with its right content, and root's uninstall must refuse.
        chmod 666 "$scratch/record"
        chmod 755 "$scratch"
        asUser sh -c 'printf "f%s%s\0" "$1" "$2" >>"$3"' sh "$hash" "$victim" "$scratch/record" ||
            fail "the user could not write the record made writable for the test"
        ! inClone "$clone" uninstall "INSTALL_RECORD=$scratch/record" >"$log" 2>&1 ||
            fail "make uninstall went ahead with a record others could write: $(cat "$log")"
        grep -q "could have been changed by another user" "$log" || fail "the refusal does not say why: $(cat "$log")"
        [ -f "$victim" ] && expectInstalled "$root/usr/local"
        # The record in a folder of the user's, as in the user's clone.
        chmod 644 "$scratch/record"
        mkdir "$scratch/users" && mv "$scratch/record" "$scratch/users/record" && chown nobody "$scratch/users"
        ! inClone "$clone" uninstall "INSTALL_RECORD=$scratch/users/record" >"$log" 2>&1 ||
            fail "make uninstall went ahead with a record in another user's folder: $(cat "$log")"
        [ -f "$victim" ] && expectInstalled "$root/usr/local"
        # Back with root; the entry's hash no longer what the file holds.
        mv "$scratch/users/record" "$scratch/record" && rmdir "$scratch/users"
        echo "changed since" >>"$victim"
        uninstallAll "INSTALL_RECORD=$scratch/record"
        [ -f "$victim" ] || fail "make uninstall removed a file whose content no install wrote"
        [ ! -e "$root" ] || fail "make uninstall left files of the install: $(find "$root")"
        pass "a record others could change is refused; an entry for another's file removes nothing of theirs"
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
        # Root's install in a user's clone, from a build tree of the user's
        # that installs the real one's files.
        needRoot
        mkdir -p "$clone/build/packaging"
        cp "$build/packaging/cmake_install.cmake" "$clone/build/packaging/"
        chown -R nobody "$clone"
        root=$scratch/root
        inClone "$clone" install "DESTDIR=$root" "INSTALL_RECORD=$scratch/record" >"$log" 2>&1 ||
            fail "root's make install failed: $(cat "$log")"
        expectInstalled "$root/usr/local"
        inClone "$clone" uninstall "INSTALL_RECORD=$scratch/record" >"$log" 2>&1 ||
            fail "root's make uninstall failed: $(cat "$log")"
        [ ! -e "$root" ] || fail "root's uninstall left: $(find "$root")"
        # A record in the user's clone could be changed by the user.
        ! inClone "$clone" install "DESTDIR=$root" INSTALL_RECORD=installed-files >"$log" 2>&1 ||
            fail "root installed with its record in the user's clone"
        [ ! -e "$root" ] || fail "the refused install wrote: $(find "$root")"
        owned=$(find "$clone" -user 0)
        [ -z "$owned" ] || fail "root's install left files of root's in the user's clone: $owned"
        pass "make install by root only installs, and leaves the user's clone the user's"
        ;;
    unwritable)
        needRoot
        locked=$scratch/locked
        mkdir -p "$locked/usr"
        chmod 755 "$scratch" "$locked"
        chown -R nobody "$clone"
        touch "$scratch/started"
        asUser env -u MAKEFLAGS -u MAKELEVEL -u MFLAGS make --no-print-directory -C "$clone" install \
            "BUILD=$build" "PREFIX=$locked/usr" >"$log" 2>&1 && fail "the install into a folder of root's succeeded"
        lines=$(wc -l <"$log")
        [ "$lines" -le 3 ] || fail "the failed install says $lines lines, at most 3 expected: $(cat "$log")"
        for word in "'$locked/usr'" "sudo make install" "PREFIX=~/.local"; do
            grep -qF -- "$word" "$log" || fail "the failed install does not say $word: $(cat "$log")"
        done
        [ -z "$(find "$clone" -newer "$scratch/started")" ] && [ -z "$(find "$locked" ! -type d)" ] ||
            fail "the failed install wrote files"
        pass "a user's install into a folder of root's: $lines lines, $(head -n 1 "$log")"
        ;;
    desktop)
        home=$scratch/area/home
        mkdir -p "$home"
        treeListing "$scratch/area" >"$scratch/before"
        inClone "$clone" install-built "BUILD=$build" "PREFIX=$home/.local" "INSTALL_RECORD=$scratch/record" \
            >"$log" 2>&1 || fail "make install PREFIX=~/.local failed: $(cat "$log")"
        entry=$home/.local/share/applications/io.github.quellmar.viewer.desktop
        # Without a display the program says so at once: it ran.
        env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$home" XDG_CACHE_HOME="$scratch/cache" gio launch "$entry" >"$scratch/out" 2>"$scratch/err" ||
            fail "gio launch failed: $(cat "$scratch/err")"
        deadline=$((SECONDS + 20))
        until grep -q '^quellmar-viewer: .*DISPLAY is not set' "$scratch/err"; do
            [ "$SECONDS" -lt "$deadline" ] ||
                fail "the desktop entry ($(grep '^Exec=' "$entry")) did not run the program: $(cat "$scratch/err")"
            sleep 0.1
        done
        uninstallAll "INSTALL_RECORD=$scratch/record"
        treeListing "$scratch/area" >"$scratch/after"
        expectSameTree "after the ~/.local install and uninstalling, the tree differs" "$scratch/before" "$scratch/after"
        pass "the desktop entry of a ~/.local install runs the program without ~/.local/bin on PATH"
        ;;
    *) fail "unknown case: $case" ;;
esac
