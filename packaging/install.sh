#!/bin/sh
# install.sh BUILD PREFIX RECORD: installs the build tree BUILD under PREFIX,
# below DESTDIR (from the environment) when that is set, and adds to RECORD
# what the install puts there, for uninstall.sh. Builds nothing.
#
# Each file, and each folder the install has to make, is recorded before it
# is written, so an install that fails part-way is recorded up to where it
# failed. The record holds one entry per path, each ended by a NUL byte (the
# one byte no path holds), so paths with any characters survive it:
#   f/path   a file or link the install wrote
#   d/path   a folder the install made; removed again once empty
#   p/path   a file that was there before; it gets an f entry once the
#            install has reached it, and uninstall leaves it alone otherwise
# shellcheck disable=SC2016  # the inner scripts expand their own arguments
set -u
build=$1 prefix=$2 record=$3
destdir=${DESTDIR:-}

fail() {
    echo "make install: $*" >&2
    exit 1
}

case $prefix in
    /*) ;;
    *) fail "PREFIX must be an absolute path, not '$prefix'" ;;
esac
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
[ -f "$build/cmake_install.cmake" ] ||
    fail "nothing is built in '$build': build it first, as yourself, with make build-install"
# The record must take the entries before anything is installed.
{ : >>"$record"; } 2>/dev/null || fail "cannot write the record of the install, '$record'"

stage=$(mktemp -d -t quellmar-viewer-install.XXXXXX) || fail "no scratch folder"
trap 'rm -rf "$stage"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Which files the install puts where: the same install into a scratch
# folder, with the same prefix.
if ! DESTDIR=$stage/root cmake --install "$build" --prefix "$prefix" >"$stage/log" 2>&1; then
    cat "$stage/log" >&2
    fail "the build tree '$build' is not ready to install: build it first, as yourself, with make build-install"
fi

# Record, and make, the missing folders of each file from the top down,
# then record the file itself. A folder that cannot be made is told and
# left to the install, which fails there; what it wrote before is recorded.
(cd "$stage/root" && find . ! -type d -print0) |
    xargs -0 -r sh -c '
        destdir=$1 record=$2 pending=$3
        shift 3
        status=0
        for staged; do
            path=$destdir${staged#.}
            # How many folders above the file are missing, counted by
            # their names alone, which may hold any byte.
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
                if [ ! -e "$made" ]; then
                    printf "d%s\0" "$made" >>"$record" || exit 255
                    mkdir -m 755 -- "$made" || status=1
                fi
                depth=$((depth - 1))
            done
            if [ -e "$path" ] || [ -L "$path" ]; then
                printf "p%s\0" "$path" >>"$record" || exit 255
                printf "%s\0" "$path" >>"$pending" || exit 255
            else
                printf "f%s\0" "$path" >>"$record" || exit 255
            fi
        done
        exit "$status"
    ' sh "$destdir" "$record" "$stage/pending"
case $? in
    0) ;;
    124) fail "cannot write the record of the install, '$record'" ;;
    *) echo "make install: not every folder could be made; the install goes on as far as it can" >&2 ;;
esac

: >"$stage/started"
DESTDIR=$destdir cmake --install "$build" --prefix "$prefix"
status=$?

# Files that were there before are the install's once it has reached them:
# it writes each, or, when one is up to date, sets its mode, and either
# changes the file's status time.
if [ -s "$stage/pending" ]; then
    xargs -0 -r sh -c '
        record=$1 started=$2
        shift 2
        for path; do
            if [ -n "$(find "$path" -prune -cnewer "$started" 2>/dev/null)" ]; then
                printf "f%s\0" "$path" >>"$record" || exit 255
            fi
        done
    ' sh "$record" "$stage/started" <"$stage/pending" ||
        fail "cannot write the record of the install, '$record'"
fi

# Installed by root into a user's clone: the record stays the clone owner's.
if [ "$(id -u)" -eq 0 ]; then
    chown --reference="$(dirname -- "$record")" -- "$record" 2>/dev/null
fi
[ "$status" -eq 0 ] || fail "the install failed; what it wrote is recorded, and make uninstall removes it"
