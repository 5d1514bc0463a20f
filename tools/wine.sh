#!/bin/bash
# Wine for the tests and benchmarks: a private prefix of the build's own, made
# once, quiet, and with no prompt to install Mono or Gecko.
#
# Sourced:   . tools/wine.sh; useWinePrefix DIR     (exports WINEPREFIX and the rest)
# Run:       tools/wine.sh DIR PROGRAM [ARGS...]   (the exit status is the program's)
#
# One wineserver serves every program of a prefix, and it takes the screen's
# size from the first program's X server, so programs on different X servers
# must not share a prefix at the same time.

useWinePrefix() {
    local dir=$1
    export WINEPREFIX=$dir
    export WINEDEBUG=${WINEDEBUG:--all}
    export WINEDLLOVERRIDES="mscoree,mshtml="
    export WINEARCH=win32
    mkdir -p "$(dirname "$dir")"
    (
        flock 9
        # The stamp is written last, so a wineboot that was interrupted
        # leaves no half-made prefix to be used.
        if [ ! -f "$dir/.made" ]; then
            rm -rf "$dir"
            # No display is needed to make the prefix.
            DISPLAY= wineboot -i >/dev/null 2>&1
            wineserver -w
            touch "$dir/.made"
        fi
    ) 9>"$dir.lock"
}

# stopWineServer: ends the prefix's wineserver and every Windows process it
# serves, and waits until it has gone, so that the next program starts
# afresh (and may meet another X server).
stopWineServer() {
    wineserver -k 2>/dev/null
    timeout 10 wineserver -w 2>/dev/null
    return 0
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    set -u
    useWinePrefix "${1:?usage: $0 PREFIX PROGRAM [ARGS...]}"
    shift
    wine "$@"
    exit $?
fi
