#!/bin/bash
# 1. Frame cost: displayFrame against an empty frame (the same clear and
# present, no model) on the null backend's offscreen context at 864 x 864,
# interleaved in one process; and where the model's share of the frame goes.
#
#   frame_cost.sh FRAME_BENCH
#
# BENCH_REPETITIONS (9) interleaved repetitions of BENCH_MIN_TIME (0.3) s per
# benchmark; the figures are their medians. With BENCH_RESULTS set, the
# summary is appended to that file too.
set -u

FRAME_BENCH=${1:?usage: $0 FRAME_BENCH}
REPETITIONS=${BENCH_REPETITIONS:-9}
MIN_TIME=${BENCH_MIN_TIME:-0.3}

scratch=$(mktemp -d -t viewer-frame-bench.XXXXXX)
trap 'rm -rf "$scratch"' EXIT

"$FRAME_BENCH" --benchmark_repetitions="$REPETITIONS" --benchmark_enable_random_interleaving=true \
    --benchmark_min_time="$MIN_TIME" --benchmark_report_aggregates_only=true \
    --benchmark_out="$scratch/frame.json" --benchmark_out_format=json >"$scratch/frame.txt" 2>&1 || {
    cat "$scratch/frame.txt" >&2
    echo "frame_bench failed" >&2
    exit 1
}
sed -n '/^Benchmark/,$p' "$scratch/frame.txt" | grep -Ev '_(mean|stddev) '

# "NAME KEY VALUE" for every number of every median in the JSON output, and
# "context KEY VALUE" for the strings of its context.
awk '
    /"context": \{/ { inContext = 1 }
    inContext && /^  \},?$/ { inContext = 0 }
    inContext && /": "/ { line = $0; sub(/^ *"/, "", line); key = line; sub(/".*/, "", key)
                          sub(/^[^"]*": "/, "", line); sub(/",?$/, "", line); print "context", key, line }
    /"name": / { name = $0; sub(/^ *"name": "/, "", name); sub(/",?$/, "", name) }
    /"aggregate_name": "median"/ { median = 1 }
    /^    \},?$/ { median = 0 }
    median && /": [-0-9.e+]+,?$/ { line = $0; gsub(/[ ",]/, "", line); split(line, kv, ":")
                                   print name, kv[1], kv[2] }
' "$scratch/frame.json" >"$scratch/figures"

# figure NAME KEY: one number of the medians (microseconds for times).
figure() {
    awk -v name="$1_median" -v key="$2" '$1 == name && $2 == key { print $3; found = 1; exit }
        END { if (!found) exit 1 }' "$scratch/figures"
}
context() { awk -v key="$1" '$1 == "context" && $2 == key { $1 = ""; $2 = ""; sub(/^  /, ""); print; exit }' "$scratch/figures"; }
calc() { awk "BEGIN { print $* }"; }
ms() { awk -v v="$1" 'BEGIN { printf "%.2f ms", v / 1000 }'; }

full=$(figure frameFull real_time) || exit 1
empty=$(figure frameEmpty real_time) || exit 1
tiny=$(figure frameTinyViewport real_time)
marked=frameMarked/side:864/list:0
state=$(figure "$marked" state_us)
calls=$(figure "$marked" model_us)
vertices=$(figure "$marked" vertices_us)
flush=$(figure "$marked" flush_us)
markedFull=$(figure "$marked" real_time)
tinyVertices=$(figure frameMarked/side:1/list:0 vertices_us)
listTiny=$(figure frameMarked/side:1/list:1 real_time)
immediateTiny=$(figure frameMarked/side:1/list:0 real_time)
unlit=$(figure modelUnlitTinyViewport real_time)
fog=$(figure frameFog real_time)
outline=$(figure frameOutline real_time)

model=$(calc "$full - $empty")
# The flush rasterises the clear and the model's triangles together; the
# empty frame's cost is the clear's part of it.
raster=$(calc "$flush - $empty")

summary=$(
    echo "1. frame cost at $(context framebuffer) on the null backend's offscreen context, $(context gl_renderer), LP_NUM_THREADS=$(context lp_num_threads) (median of $REPETITIONS interleaved repetitions):"
    echo "   displayFrame: $(ms "$full")  empty frame (same clear and present): $(ms "$empty")  ratio $(awk -v a="$full" -v b="$empty" 'BEGIN { printf "%.2f", a / b }')  model's share of a frame: $(awk -v m="$model" -v f="$full" 'BEGIN { printf "%.0f %%", 100 * m / f }')  (the model covers $(context model_coverage) of the pixels)"
    echo "   one frame step by step ($(ms "$markedFull")): clear colour, rotation, lights $(ms "$state"); drawModel's 8064 calls $(ms "$calls"); the driver's vertex work at the next state change (lighting, transform, clipping, binning) $(ms "$vertices"); glFlush+SwapBuffers+glFinish $(ms "$flush") = clear and present $(ms "$empty") + the model's rasterisation $(ms "$raster")"
    echo "   cross-checks: into a 1x1 viewport (no model pixels) $(ms "$tiny"), its vertex work $(ms "$tinyVertices"); the model alone, unlit, into 1x1 $(ms "$unlit"); the frame with the model replayed from a display list, into 1x1, $(ms "$listTiny") against $(ms "$immediateTiny") in immediate mode"
    echo "   with fog: $(ms "$fog")  in outline mode: $(ms "$outline")"
    echo "   once, on a fresh process: window creation (driver, context, scene set-up) $(context create_window), its first frame (compiles the shaders) $(context first_frame)"
)
echo "$summary"
if [ -n "${BENCH_RESULTS:-}" ]; then
    echo "$summary" >>"$BENCH_RESULTS"
fi
