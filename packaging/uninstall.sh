#!/bin/sh
# uninstall.sh RECORD: removes what the installs recorded in RECORD put there
# (record.sh tells its format): each file that still holds what an install
# wrote there, then the record, then each folder an install made, deepest
# first, once it is empty. Nothing else is touched: a file changed since, or
# put there by another, stays, and so does a folder that was there before or
# now holds files of others. When a file cannot be removed, the record is
# kept, so make uninstall can be run again. A record that anyone but its
# writer could have changed is refused, and nothing is removed.
# shellcheck disable=SC2016  # the inner scripts expand their own arguments
set -u
record=$1
here=$(dirname -- "$0")
# shellcheck source=packaging/record.sh
. "$here/record.sh"
case $record in
    /*) ;;
    *) record=$PWD/$record ;;
esac

if ! trustedRecord "$record"; then
    echo "make uninstall: the record '$record' could have been changed by another user (it, or a folder above it, is another's or writable by others); nothing was removed" >&2
    exit 1
fi
if [ ! -s "$record" ]; then
    echo "Nothing to uninstall: no install is recorded in '$record'."
    rm -f -- "$record"
    exit 0
fi

# The paths of one kind of entry, without their tag (and a file's hash),
# NUL-ended, each once.
entries() {
    xargs -0 -r sh -c '
        tag=$1
        shift
        for entry; do
            case $entry in
                d/*) [ "$tag" = d ] && printf "%s\0" "${entry#d}" ;;
                f????????????????????????????????????????????????????????????????/*)
                    [ "$tag" = f ] && printf "%s\0" "${entry#f????????????????????????????????????????????????????????????????}" ;;
            esac
        done
    ' sh "$1" <"$record" | LC_ALL=C sort -zu
}

# Files first: each only while it is a plain file holding what an install
# wrote (a link put in its place is another's, and stays).
entries f | xargs -0 -r sh -c '
    here=$1 record=$2
    shift 2
    . "$here/record.sh"
    status=0
    for path; do
        if [ ! -e "$path" ] && [ ! -L "$path" ]; then
            echo "Already gone: $path"
        elif [ -L "$path" ] || [ ! -f "$path" ] || ! recorded "$record" "f$(hashOf "$path")$path"; then
            echo "Kept $path: it is no longer what the install wrote there" >&2
        elif rm -f -- "$path" && [ ! -e "$path" ] && [ ! -L "$path" ]; then
            echo "Removed $path"
        else
            echo "Could not remove $path" >&2
            status=1
        fi
    done
    exit "$status"
' sh "$here" "$record"
files=$?

folders=$(mktemp -t quellmar-viewer-uninstall.XXXXXX) || exit 1
trap 'rm -f -- "$folders"' EXIT
entries d >"$folders"
if [ "$files" -eq 0 ]; then
    rm -f -- "$record"
fi

# A folder sorts after every folder above it, so the reverse order empties
# the deepest first.
LC_ALL=C sort -zr "$folders" | xargs -0 -r sh -c '
    for folder; do
        if [ -d "$folder" ] && [ ! -L "$folder" ] && rmdir -- "$folder" 2>/dev/null; then
            echo "Removed the folder $folder"
        fi
    done
' sh

if [ "$files" -ne 0 ]; then
    echo "make uninstall: not every file could be removed; the record '$record' is kept" >&2
    exit 1
fi
