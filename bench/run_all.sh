#!/bin/bash
# Runs the six benchmarks and prints their results with a description of the
# machine (the target bench_all, `make bench`).
#
#   run_all.sh FRAME_BENCH [VIEWER UNPACED_VIEWER FRAME_WATCH [INPUT_FLOOD]]
#
# Without the last ones (no SDL layer, no DAMAGE or XTEST library in this
# build), only what they allow is measured; BENCH_SKIP_REASON says why.
set -u

here=$(dirname "$0")
FRAME_BENCH=${1:?usage: $0 FRAME_BENCH [VIEWER UNPACED_VIEWER FRAME_WATCH]}
VIEWER=${2:-}
UNPACED=${3:-}
WATCHER=${4:-}
FLOOD=${5:-}

BENCH_RESULTS=$(mktemp -t viewer-bench-results.XXXXXX)
export BENCH_RESULTS
trap 'rm -f "$BENCH_RESULTS"' EXIT

packageVersion() { dpkg-query -W -f='${Version}' "$1" 2>/dev/null || echo "?"; }

machine=$(
    echo "machine: $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)," \
        "$(grep -c '^processor' /proc/cpuinfo) logical processors listed in /proc/cpuinfo ($(nproc) usable)," \
        "$(awk '/^MemTotal:/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo), Linux $(uname -r)"
    echo "software: Mesa $(packageVersion libgl1-mesa-dri), Xvfb $(packageVersion xvfb), SDL $(packageVersion libsdl2-2.0-0), glxgears from mesa-utils $(packageVersion mesa-utils)"
)
echo "$machine"

status=0
echo "== 1. frame cost (frame_bench) =="
bash "$here/frame_cost.sh" "$FRAME_BENCH" || status=1

echo "== 2-5. the program under Xvfb (program_bench.sh) =="
if [ -n "$WATCHER" ]; then
    bash "$here/program_bench.sh" "$VIEWER" "$UNPACED" "$WATCHER" || status=1
else
    echo "skipped: ${BENCH_SKIP_REASON:-no viewer to measure in this build}" | tee -a "$BENCH_RESULTS"
    status=1
fi

echo "== 6. draining input floods (input_drain.sh) =="
if [ -n "$VIEWER" ] && [ -n "$FLOOD" ]; then
    bash "$here/input_drain.sh" "$VIEWER" "$FLOOD" || status=1
else
    echo "skipped: ${BENCH_SKIP_REASON:-no viewer or no input_flood in this build}" | tee -a "$BENCH_RESULTS"
    status=1
fi

echo
echo "==== results ===="
echo "$machine"
cat "$BENCH_RESULTS"
exit "$status"
