#!/bin/bash
# notice_signals.sh VIEWER: a signal while the notice is up ends the program
# with nothing left behind: no process it started, no window of its own.
# SIGINT and SIGTERM end it within a second, with the statuses 130 and 143
# they give while it runs; every other signal ends it as the signal does.
. "$(dirname "$0")/lib.sh"

# signal, expected exit status, the most milliseconds from signal to exit
# (0: no limit beyond the waits')
cases="
INT 130 1000
TERM 143 1000
HUP 129 0
PIPE 141 0
USR1 138 0
QUIT 131 0
KILL 137 0
SEGV 139 0
ABRT 134 0
"

# descendants PID: every process below PID.
descendants() {
    local child
    for child in $(pgrep -P "$1"); do
        echo "$child"
        descendants "$child"
    done
}

noneAlive() {
    local pid
    for pid in "$@"; do
        processRunning "$pid" && return 1
    done
    return 0
}

noWindowsLeft() {
    [ -z "$(windowsTitled "$NOTICE_CAPTION")" ] && [ -z "$(windowsOfPid "$1")" ]
}

ulimit -c 0  # QUIT, SEGV and ABRT would dump a core
startXvfb 1024 768
while read -r signal status most; do
    [ -n "$signal" ] || continue
    # An asynchronous command of a shell ignores SIGINT and SIGQUIT; a
    # terminal's program has them at their defaults.
    startViewer --default-signal=INT,QUIT
    waitForNotice
    pid=$VIEWER_PID
    below=$(descendants "$pid")
    start=$(date +%s%3N)
    kill -s "$signal" "$pid"
    while processRunning "$pid"; do
        [ $(($(date +%s%3N) - start)) -le $((WAIT_SECONDS * 1000)) ] || fail "SIG$signal: the viewer still runs"
        sleep 0.01
    done
    took=$(($(date +%s%3N) - start))
    waitForExit
    [ "$VIEWER_STATUS" -eq "$status" ] || fail "SIG$signal: exit status $VIEWER_STATUS, expected $status"
    [ "$most" -eq 0 ] || [ "$took" -le "$most" ] || fail "SIG$signal: the viewer took $took ms to end, at most $most allowed"
    # A process the viewer started may take a moment to notice; one that
    # stays is ended here, so the failing test leaves nothing either.
    deadline=$((SECONDS + 5))
    until noneAlive $below || [ "$SECONDS" -ge "$deadline" ]; do
        sleep 0.05
    done
    if ! noneAlive $below; then
        stray=$(for p in $below; do processRunning "$p" && echo "$p"; done)
        kill -KILL $stray 2>/dev/null
        fail "SIG$signal: process(es) $(echo $stray) outlived the viewer"
    fi
    waitFor 5 "SIG$signal: the notice to go with the viewer" noWindowsLeft "$pid"
    log "SIG$signal: status $VIEWER_STATUS after $took ms, nothing left"
done <<<"$cases"
pass "every signal during the notice ends the program, leaving nothing behind"
