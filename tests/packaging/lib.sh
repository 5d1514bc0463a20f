# shellcheck shell=bash
# Shared parts of the packaging tests, sourced by each script:
#
#   . "$(dirname "$0")/lib.sh"

set -u

log() { echo "$*" >&2; }

fail() {
    log "FAIL: $*"
    exit 1
}

pass() {
    log "PASS: $*"
}

# expectedFiles PREFIX: the files an install puts under PREFIX (such as
# /usr), one a line, sorted.
expectedFiles() {
    sed "s|^|$1/|" "$(dirname "${BASH_SOURCE[0]}")/installed_files.txt" | LC_ALL=C sort
}

# filesUnder ROOT: every file and link below ROOT, as absolute paths inside
# ROOT, sorted.
filesUnder() {
    (cd "$1" && find . \( -type f -o -type l \) -printf '/%P\n') | LC_ALL=C sort
}

# expectSameList WHAT EXPECTED GOT: fails with the difference of two lists.
expectSameList() {
    local what=$1 expected=$2 got=$3 difference
    difference=$(diff <(printf '%s\n' "$expected") <(printf '%s\n' "$got")) ||
        fail "$what differ from the expected list (< expected, > found):
$difference"
}

# onlyFile PATTERN: the one file that matches PATTERN.
onlyFile() {
    local matches=()
    # shellcheck disable=SC2206  # the pattern is meant to expand
    matches=($1)
    if [ "${#matches[@]}" -ne 1 ] || [ ! -f "${matches[0]}" ]; then
        fail "expected exactly one file $1, found: ${matches[*]}"
    fi
    echo "${matches[0]}"
}
