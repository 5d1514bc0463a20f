#!/bin/bash
# command_line.sh PROGRAM VERSION: --help and --version are answered on
# stdout with status 0 and no display at all; a stdout that cannot be
# written gives status 1; an unknown option is refused in one line on
# stderr with status 2, before the display is opened; any other argument
# starts the program as usual, which here, with no display, ends in its one
# line about the display.
set -u
program=$1 version=$2
scratch=$(mktemp -d -t viewer-command-line.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
name=$(basename "$program")

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Arguments ^ stdout ^ expected status ^ first line of stdout ^ a word on stderr (none if empty)
cases=(
    "--help^file^0^Usage: $name [--help | --version]^"
    "--version^file^0^quellmar-viewer $version^"
    "--version --unknown^file^0^quellmar-viewer $version^"
    "--help^full^1^^cannot write"
    "--unknown --version^file^2^^$name: unrecognized option '--unknown'; try '$name --help'"
    "operand -x^file^2^^$name: unrecognized option '-x'; try '$name --help'"
    "operand^file^1^^cannot open the display"
    "-- --help^file^1^^cannot open the display"
)
for row in "${cases[@]}"; do
    IFS='^' read -r arguments target status firstLine word <<<"$row"
    out=$scratch/stdout
    [ "$target" = full ] && out=/dev/full
    # shellcheck disable=SC2086  # the arguments are split on purpose
    timeout 10 env -u DISPLAY -u WAYLAND_DISPLAY "$program" $arguments >"$out" 2>"$scratch/stderr"
    got=$?
    [ "$got" -eq "$status" ] || fail "'$arguments': status $got, expected $status; stderr: $(cat "$scratch/stderr")"
    if [ "$target" = file ]; then
        line=$(head -n 1 "$scratch/stdout")
        [ "$line" = "$firstLine" ] || fail "'$arguments': stdout begins '$line', expected '$firstLine'"
    fi
    if [ -z "$word" ]; then
        [ ! -s "$scratch/stderr" ] || fail "'$arguments': stderr holds '$(cat "$scratch/stderr")'"
    else
        grep -qF -- "$word" "$scratch/stderr" || fail "'$arguments': stderr does not say '$word': '$(cat "$scratch/stderr")'"
        [ "$(wc -l <"$scratch/stderr")" -eq 1 ] || fail "'$arguments': stderr holds more than one line: '$(cat "$scratch/stderr")'"
    fi
done
echo "PASS: --help and --version without a display, unknown options refused; other arguments start the program" >&2
