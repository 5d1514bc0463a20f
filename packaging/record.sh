# shellcheck shell=sh disable=SC2016  # the inner script expands its own arguments
# The record of the installs, shared by install.sh and uninstall.sh, which
# source it. The record holds one entry per path, each ended by a NUL byte
# (the one byte no path holds), so paths with any characters survive it:
#   f<sha256>/path   a file the install wrote, with the SHA-256 of what it
#                    wrote (64 hexadecimal digits); uninstall removes it
#                    only while it still holds that
#   d/path           a folder the install made; removed again once empty
# A path may have several f entries, one for each install that wrote it.
#
# The record says what to delete, so only its writer may have been able to
# change it: it, and every folder above it, must be owned by the user who
# runs the install or uninstall, or by root, and writable by nobody else
# (a folder with the sticky bit, such as /tmp, lets others make entries but
# not touch those of others). A record that fails this is refused.
me=$(id -u)

# safePath PATH: PATH, as far as it exists, and each folder above it can be
# changed by nobody but this user and root. (What does not exist yet is
# checked again once the install has made it.)
safePath() {
    sp_path=$1
    while :; do
        if [ -e "$sp_path" ] || [ -L "$sp_path" ]; then
            sp_stat=$(stat -c '%u %a' -- "$sp_path") || return 1
            sp_owner=${sp_stat% *} sp_mode=${sp_stat#* }
            [ "$sp_owner" = "$me" ] || [ "$sp_owner" = 0 ] || return 1
            # A link's own mode means nothing; its folder decides.
            if [ ! -L "$sp_path" ] && [ $((0$sp_mode & 022)) -ne 0 ]; then
                [ -d "$sp_path" ] && [ $((0$sp_mode & 01000)) -ne 0 ] || return 1
            fi
        fi
        [ "$sp_path" != / ] || return 0
        sp_path=${sp_path%/*}
        [ -n "$sp_path" ] || sp_path=/
    done
}

# trustedRecord RECORD: RECORD (an absolute path) is safe as it is written
# and where its links lead, and is a plain file where it exists.
trustedRecord() {
    safePath "$1" || return 1
    [ -e "$1" ] || [ -L "$1" ] || return 0
    [ -f "$1" ] && safePath "$(realpath -e -- "$1")"
}

# hashOf FILE: the SHA-256 of FILE's content.
hashOf() {
    ho_sum=$(sha256sum <"$1") || return 1
    printf '%s' "${ho_sum%% *}"
}

# recorded RECORD ENTRY: RECORD holds ENTRY. (xargs ends at once with 124
# when its command exits with 255, whatever batch finds the entry.)
recorded() {
    [ -s "$1" ] || return 1
    xargs -0 -r sh -c '
        wanted=$1
        shift
        for entry; do
            [ "$entry" != "$wanted" ] || exit 255
        done
    ' sh "$2" <"$1" 2>/dev/null
    [ $? -eq 124 ]
}
