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

# makeClone SOURCE CLONE: the parts of the source tree that make install,
# make uninstall and make clean run, copied into CLONE, so that their
# defaults (the record in the clone, make clean's folders) act on a scratch
# folder and never on the real clone or its build trees.
makeClone() {
    mkdir -p "$2/packaging" || fail "cannot make $2"
    cp "$1/Makefile" "$2/" && cp "$1/packaging/install.sh" "$1/packaging/uninstall.sh" "$1/packaging/record.sh" "$2/packaging/" ||
        fail "cannot copy the Makefile and the install scripts into $2"
}

# inClone CLONE ARGS...: make ARGS in CLONE, free of the make (or ctest) that
# runs this test.
inClone() {
    local clone=$1
    shift
    env -u MAKEFLAGS -u MAKELEVEL -u MFLAGS make --no-print-directory -C "$clone" "$@"
}

# treeListing ROOT: every folder, file and link below ROOT with its type,
# mode and size, NUL-separated and sorted, so any name compares exactly.
treeListing() {
    (cd "$1" && find . -printf '%y %m %s %p\0') | LC_ALL=C sort -z
}

# expectSameTree WHAT BEFORE AFTER: fails with the difference of two
# listings made by treeListing (files), names with line ends shown as \n.
expectSameTree() {
    local what=$1 before=$2 after=$3
    cmp -s "$before" "$after" && return 0
    fail "$what (< before, > after):
$(diff <(sed -z 's/\n/\\n/g' "$before" | tr '\0' '\n') <(sed -z 's/\n/\\n/g' "$after" | tr '\0' '\n'))"
}
