#!/bin/sh
# uninstall.sh RECORD: removes what the installs recorded in RECORD put there
# (install.sh tells its format): each file and link, then each folder an
# install made, deepest first, once it is empty. Nothing else is touched: a
# folder that was there before stays, and so does one that now holds files
# of others. The record goes last; when a file cannot be removed it is kept,
# so make uninstall can be run again.
# shellcheck disable=SC2016  # the inner scripts expand their own arguments
set -u
record=$1

if [ ! -s "$record" ]; then
    echo "Nothing to uninstall: no install is recorded in '$record'."
    rm -f -- "$record"
    exit 0
fi

# The entries of one kind, without their tag, NUL-ended, each once.
entries() {
    xargs -0 -r sh -c '
        tag=$1
        shift
        for entry; do
            case $entry in
                "$tag"*) printf "%s\0" "${entry#?}" ;;
            esac
        done
    ' sh "$1" <"$record" | LC_ALL=C sort -zu
}

# Files first. A link is removed itself, never what it points to.
entries f | xargs -0 -r sh -c '
    status=0
    for path; do
        if [ -e "$path" ] || [ -L "$path" ]; then
            if rm -f -- "$path" && [ ! -e "$path" ] && [ ! -L "$path" ]; then
                echo "Removed $path"
            else
                echo "Could not remove $path" >&2
                status=1
            fi
        else
            echo "Already gone: $path"
        fi
    done
    exit "$status"
' sh
files=$?

# A folder sorts after every folder above it, so the reverse order empties
# the deepest first.
entries d | LC_ALL=C sort -zr | xargs -0 -r sh -c '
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
rm -f -- "$record"
