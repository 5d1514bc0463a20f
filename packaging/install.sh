#!/bin/sh
# install.sh BUILD PREFIX RECORD [check]: installs the build tree BUILD under
# PREFIX, below DESTDIR (from the environment) when that is set, and adds to
# RECORD (record.sh tells its format) what the install puts there, for
# uninstall.sh. Builds nothing. With check, only finds whether PREFIX can
# be written at all, before anything is built.
#
# As dpkg does, the install never overwrites a file that is not its own: a
# file already at one of its paths must be one that an install of this
# record wrote and that still holds what it wrote; else the install names it
# and changes nothing. It writes nothing into BUILD either: the files are
# installed into a scratch folder first, then copied from there, each into a
# new file beside its place and renamed over it.
#
# Each file, and each folder the install has to make, is recorded before it
# is written, so an install that fails or is interrupted part-way is
# recorded up to where it stopped.
# shellcheck disable=SC2016  # the inner scripts expand their own arguments
set -u
build=$1 prefix=$2 record=$3 mode=${4:-install}
destdir=${DESTDIR:-}
here=$(dirname -- "$0")
# shellcheck source=packaging/record.sh
. "$here/record.sh"

fail() {
    echo "make install: $*" >&2
    exit 1
}

# PREFIX without doubled or trailing slashes; "" for / itself. A "." or ".."
# in it would lead out of DESTDIR.
case $prefix in
    /*) ;;
    *) fail "PREFIX must be an absolute path, not '$prefix'" ;;
esac
case "$prefix/" in
    */./* | */../*) fail "PREFIX '$prefix' holds '.' or '..': give the folder it means without them" ;;
esac
while :; do
    case $prefix in
        *//*) prefix=${prefix%%//*}/${prefix#*//} ;;
        */) prefix=${prefix%/} ;;
        *) break ;;
    esac
done
# DESTDIR as a folder below this one when it is relative; without its
# trailing slashes, so DESTDIR=/ means no DESTDIR.
case $destdir in
    '' | /*) ;;
    *) destdir=$PWD/$destdir ;;
esac
while :; do
    case $destdir in
        */) destdir=${destdir%/} ;;
        *) break ;;
    esac
done
case $record in
    /*) ;;
    *) record=$PWD/$record ;;
esac

# deepestFolder PATH: the nearest of PATH and the folders above it that
# exists, into FOLDER.
deepestFolder() {
    folder=$1
    while [ -n "$folder" ] && [ ! -e "$folder" ]; do
        folder=${folder%/*}
    done
    [ -n "$folder" ] || folder=/
}

# cannotWrite FOLDER: the way out for a user who may not write there.
cannotWrite() {
    echo "make install: no permission to write in '$1'; nothing was installed." >&2
    echo "Install for everyone with sudo make install, or for yourself with make install PREFIX=~/.local" >&2
    exit 1
}

if [ "$me" -ne 0 ]; then
    deepestFolder "$destdir$prefix"
    [ -w "$folder" ] || cannotWrite "$folder"
    for part in bin share; do
        if [ -e "$destdir$prefix/$part" ] && [ ! -w "$destdir$prefix/$part" ]; then
            cannotWrite "$destdir$prefix/$part"
        fi
    done
fi
trustedRecord "$record" ||
    fail "the record of the installs, '$record', could have been changed by another user (it, or a folder above it, is another's or writable by others); nothing was installed"
[ "$mode" = install ] || exit 0

script=$build/packaging/cmake_install.cmake
[ -f "$script" ] ||
    fail "nothing is built in '$build': build it first, as yourself, with make build-install"

stage=$(mktemp -d -t quellmar-viewer-install.XXXXXX) || fail "no scratch folder"
trap 'rm -rf "$stage"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# What the install puts where: CMake's install of the packaging folder (the
# one with install rules), into the scratch folder. It writes no manifest
# into the build tree, as the build's own install would.
if ! DESTDIR=$stage/root cmake -DCMAKE_INSTALL_PREFIX=/prefix -P "$script" >"$stage/log" 2>&1; then
    cat "$stage/log" >&2
    fail "the build tree '$build' is not ready to install: build it first, as yourself, with make build-install"
fi
staged=$stage/root/prefix
[ -z "$(find "$staged" ! -type d ! -type f)" ] || fail "the build installs something other than files and folders"

# The desktop entry names the program by its full path where its folder is
# not on every session's PATH. Quoted as desktop entries quote an argument,
# then escaped as their strings are.
case "$prefix/bin" in
    /bin | /usr/bin | /usr/local/bin) ;;
    *)
        for entry in "$staged"/share/applications/*.desktop; do
            [ -f "$entry" ] || continue
            VIEWER_PROGRAM=$prefix/bin/quellmar-viewer awk '
                BEGIN {
                    # Character by character: awks differ in what
                    # backslashes in a replacement mean.
                    path = ENVIRON["VIEWER_PROGRAM"]
                    quoted = ""
                    for (i = 1; i <= length(path); i++) {
                        c = substr(path, i, 1)
                        if (c == "\\" || c == "\"" || c == "`" || c == "$") {
                            c = "\\" c
                        }
                        quoted = quoted c
                    }
                    quoted = "\"" quoted "\""
                    p = ""
                    for (i = 1; i <= length(quoted); i++) {
                        c = substr(quoted, i, 1)
                        if (c == "\\") c = "\\\\"
                        else if (c == "\n") c = "\\n"
                        else if (c == "\t") c = "\\t"
                        else if (c == "\r") c = "\\r"
                        else if (c == "%") c = "%%"
                        p = p c
                    }
                }
                /^Exec=/ { print "Exec=" p; next }
                { print }
            ' "$entry" >"$stage/entry" && cat "$stage/entry" >"$entry" ||
                fail "cannot write the desktop entry's Exec line"
        done
        ;;
esac

# Everything is checked before anything is written: each place must be free
# or hold a file of ours, unchanged; each folder above it must be a folder,
# and one this user may write in.
(cd "$staged" && find . -type f -print0) >"$stage/files"
xargs -0 -r sh -c '
    here=$1 target=$2 record=$3
    shift 3
    . "$here/record.sh"
    status=0
    for file; do
        path=$target${file#.}
        folder=${path%/*}
        while [ -n "$folder" ] && [ ! -e "$folder" ] && [ ! -L "$folder" ]; do
            folder=${folder%/*}
        done
        if [ -n "$folder" ] && [ ! -d "$folder" ]; then
            echo "make install: $folder is in the way: a folder must go there" >&2
            status=1
        elif [ "$me" -ne 0 ] && [ ! -w "${folder:-/}" ]; then
            echo "make install: no permission to write in $folder" >&2
            status=2
        fi
        if [ -e "$path" ] || [ -L "$path" ]; then
            if [ -L "$path" ] || [ ! -f "$path" ] ||
                ! recorded "$record" "f$(hashOf "$path")$path"; then
                echo "make install: $path is already there, and is not what an install of this record wrote" >&2
                status=1
            fi
        fi
    done
    exit "$status"
' sh "$here" "$destdir$prefix" "$record" <"$stage/files"
case $? in
    0) ;;
    2)
        echo "Install for everyone with sudo make install, or for yourself with make install PREFIX=~/.local" >&2
        exit 1
        ;;
    *) fail "nothing was installed: remove what is in the way, or choose another PREFIX" ;;
esac

# The record's own folder, where root's record is kept, is made and recorded
# like the others.
umask 022
recordFolder=${record%/*}
if [ -n "$recordFolder" ] && [ ! -d "$recordFolder" ]; then
    mkdir -m 755 -- "$recordFolder" 2>/dev/null || fail "cannot make the folder of the record, '$recordFolder'"
    made=1
else
    made=0
fi
{ : >>"$record"; } 2>/dev/null || fail "cannot write the record of the install, '$record'"
trustedRecord "$record" || fail "the record '$record' is not this user's own; nothing was installed"
[ "$made" -eq 0 ] || printf 'd%s\0' "$recordFolder" >>"$record" || fail "cannot write the record '$record'"

# Folders from the top down, each recorded before it is made; then the file,
# recorded with what it will hold, written beside its place and renamed
# over it, so a program running from the old file goes on undisturbed.
xargs -0 -r sh -c '
    here=$1 staged=$2 target=$3 record=$4
    shift 4
    . "$here/record.sh"
    trap "exit 130" INT
    trap "exit 143" TERM
    for file; do
        path=$target${file#.}
        depth=0
        folder=${path%/*}
        while [ -n "$folder" ] && [ ! -e "$folder" ] && [ ! -L "$folder" ]; do
            depth=$((depth + 1))
            folder=${folder%/*}
        done
        while [ "$depth" -gt 0 ]; do
            made=${path%/*}
            i=1
            while [ "$i" -lt "$depth" ]; do
                made=${made%/*}
                i=$((i + 1))
            done
            printf "d%s\0" "$made" >>"$record" || exit 255
            mkdir -m 755 -- "$made" || exit 255
            depth=$((depth - 1))
        done
        source=$staged${file#.}
        printf "f%s%s\0" "$(hashOf "$source")" "$path" >>"$record" || exit 255
        new=$(mktemp -- "${path%/*}/.quellmar-viewer.XXXXXX") || exit 255
        trap "rm -f -- \"\$new\"" EXIT
        cp -- "$source" "$new" && chmod --reference="$source" -- "$new" && mv -f -- "$new" "$path" || exit 255
        trap - EXIT
        echo "Installed $path"
    done
' sh "$here" "$staged" "$destdir$prefix" "$record" <"$stage/files" ||
    fail "the install stopped part-way; what it wrote is recorded, and make uninstall removes it"
