#!/usr/bin/env bash
# Build and run the benchmarks: the simulation suite (Google Benchmark), the frame benchmark
# under Xvfb with the software renderer, the start-up time to the first frame and the headless
# tool's simulated seconds per wall second. Not part of the tests.
set -euo pipefail
top="$(cd "$(dirname "$0")" && pwd)"
source "$top/scripts/common.sh"
need_packages "${build_packages[@]}" libbenchmark-dev xvfb xauth bc
build_project "$top/build" Release
cd "$top/build/run"

echo "== Simulation (one flight-model step, an idle call at 10 ms, wind, thermals, readers)"
./simulation_bench --benchmark_min_time=0.5

echo "== Frames at 1024 x 768, software renderer, against the empty frame"
if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1280x1024x24" "$top/bench/frames.sh"
else
    "$top/bench/frames.sh"
fi

echo "== f3f-sim: simulated seconds per wall second (6000 s at the shipped settings, no trace)"
start=$(date +%s.%N)
./f3f-sim --seconds 6000 >/dev/null
echo "6000 / ($(date +%s.%N) - $start)" | bc
