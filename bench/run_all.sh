#!/bin/bash
# Runs the benchmarks and prints their results with a description of the
# machine (the target bench_all, `make bench`).
#
#   run_all.sh FRAME_BENCH [VIEWER UNPACED_VIEWER FRAME_WATCH [INPUT_FLOOD [CLOSE_WINDOW]]]
#
# Without the last ones (no X11 layer, no DAMAGE or XTEST library in this
# build), only what they allow is measured; BENCH_SKIP_REASON says why. With
# BENCH_VIEWER_EXE (viewer.exe) and BENCH_WINE_PREFIX set, viewer.exe is
# measured under Wine beside build/viewer as well; with BENCH_SWAP_TRACE and
# BENCH_VIRTUAL_INPUT, build/viewer under sway, as a Wayland client and as an
# X11 one of its XWayland.
set -u

here=$(dirname "$0")
FRAME_BENCH=${1:?usage: $0 FRAME_BENCH [VIEWER UNPACED_VIEWER FRAME_WATCH]}
VIEWER=${2:-}
UNPACED=${3:-}
WATCHER=${4:-}
FLOOD=${5:-}
CLOSER=${6:-}

BENCH_RESULTS=$(mktemp -t viewer-bench-results.XXXXXX)
export BENCH_RESULTS
trap 'rm -f "$BENCH_RESULTS"' EXIT

# The version of this machine's own architecture: a package installed for a
# second one too (the i386 Mesa that Wine needs) would print twice.
packageVersion() {
    dpkg-query -W -f='${Version}' "$1:$(dpkg --print-architecture)" 2>/dev/null ||
        dpkg-query -W -f='${Version}' "$1" 2>/dev/null || echo "?"
}

machine=$(
    echo "machine: $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)," \
        "$(grep -c '^processor' /proc/cpuinfo) logical processors listed in /proc/cpuinfo ($(nproc) usable)," \
        "$(awk '/^MemTotal:/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo), Linux $(uname -r)"
    echo "software: Mesa $(packageVersion libgl1-mesa-dri), Xvfb $(packageVersion xvfb), Xlib $(packageVersion libx11-6), glxgears from mesa-utils $(packageVersion mesa-utils)"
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

echo "== 3 under XWayland: start-up under sway's XWayland (xwayland_startup.sh) =="
if [ -n "$WATCHER" ] && [ -n "$CLOSER" ]; then
    bash "$here/xwayland_startup.sh" "$VIEWER" "$WATCHER" "$CLOSER" || status=1
else
    echo "skipped: ${BENCH_SKIP_REASON:-no close_window in this build (configure with the tests, as make bench does)}" | tee -a "$BENCH_RESULTS"
fi

echo "== 6. viewer.exe under Wine against build/viewer (wine_bench.sh) =="
if [ -n "${BENCH_VIEWER_EXE:-}" ] && [ -n "$WATCHER" ]; then
    bash "$here/wine_bench.sh" "$UNPACED" "$BENCH_VIEWER_EXE" "$WATCHER" "$BENCH_WINE_PREFIX" || status=1
else
    echo "skipped: no viewer.exe to measure (configure with VIEWER_WINDOWS_BUILD, as make bench does)" | tee -a "$BENCH_RESULTS"
fi

echo "== 7. draining input floods (input_drain.sh) =="
if [ -n "$VIEWER" ] && [ -n "$FLOOD" ]; then
    bash "$here/input_drain.sh" "$VIEWER" "$FLOOD" || status=1
else
    echo "skipped: ${BENCH_SKIP_REASON:-no viewer or no input_flood in this build}" | tee -a "$BENCH_RESULTS"
    status=1
fi

echo "== 8. Wayland under sway against XWayland (wayland_bench.sh) =="
if [ -n "$VIEWER" ] && [ -n "${BENCH_SWAP_TRACE:-}" ] && [ -x "${BENCH_VIRTUAL_INPUT:-}" ]; then
    bash "$here/wayland_bench.sh" "$VIEWER" "$BENCH_SWAP_TRACE" "$BENCH_VIRTUAL_INPUT" || status=1
else
    echo "skipped: no viewer, swap trace or virtual input client in this build (configure with the tests, as make bench does)" |
        tee -a "$BENCH_RESULTS"
fi

echo
echo "==== results ===="
echo "$machine"
cat "$BENCH_RESULTS"
exit "$status"
