#!/usr/bin/env bash
# Builds and runs the benchmarks and prints every figure of the README's Performance table, each
# after the command that measured it: the simulation suite (Google Benchmark), the frame time
# under Xvfb with the software renderer against the empty frame, the start-up time to the first
# frame and the headless tool's simulated seconds per wall second with and without thermals.
# Not part of the tests.
#
# The timings of a shared machine vary from run to run, by whole seconds at a time: the figures
# are the least of several runs, the cost of the work itself without the interruptions. Each
# runs on one core.
set -euo pipefail
top="$(cd "$(dirname "$0")" && pwd)"
source "$top/scripts/common.sh"
need_packages "${build_packages[@]}" libbenchmark-dev xvfb xauth bc util-linux
build_project "$top/build" Release
cd "$top/build/run"
core=$(( $(nproc) - 1 ))
pin=(taskset -c "$core")

show() { echo; echo "\$ $*"; }

echo "== Simulation: one flight-model step in the air and on the ground, an idle call at 10 ms with"
echo "   163 and 1638 thermals, wind_at, update_thermals, the readers (least of 10 runs: _min)"
show "${pin[@]}" ./simulation_bench --benchmark_repetitions=10 --benchmark_min_time=0.2 --benchmark_report_aggregates_only=true
"${pin[@]}" ./simulation_bench --benchmark_repetitions=10 --benchmark_min_time=0.2 --benchmark_report_aggregates_only=true 2>/dev/null |
    grep -E '^Benchmark|^-+$|_min '

echo
echo "== Frames at 1024 x 768, software renderer, against the empty frame; start-up to the first frame"
show "$top/bench/frames.sh"
if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$top/bench/frames.sh"
else
    "$top/bench/frames.sh"
fi

echo
echo "== f3f-sim: 600 simulated seconds at 10 ms frames, the shipped settings (thermals on) and the"
echo "   same with thermal_density 0; wall time of the whole command, least of 21 runs each, in turn"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/shipped" "$work/no_thermals"
cp ./*.air f3f.cfg "$work/shipped/"
cp ./*.air "$work/no_thermals/"
sed 's/^thermal_density .*/thermal_density 0/' f3f.cfg >"$work/no_thermals/f3f.cfg"
show "(cd shipped && ${pin[*]} $PWD/f3f-sim --seconds 600 --frame-ms 10)"
show "(cd no_thermals && ${pin[*]} $PWD/f3f-sim --seconds 600 --frame-ms 10)   # f3f.cfg with thermal_density 0"
wall_us() {
    local start=$EPOCHREALTIME
    (cd "$1" && "${pin[@]}" "$top/build/run/f3f-sim" --seconds 600 --frame-ms 10 >/dev/null)
    echo "($EPOCHREALTIME - $start) * 1000000 / 1" | bc
}
on=""
off=""
for _ in $(seq 21); do
    a=$(wall_us "$work/shipped")
    b=$(wall_us "$work/no_thermals")
    if [ -z "$on" ] || [ "$a" -lt "$on" ]; then on=$a; fi
    if [ -z "$off" ] || [ "$b" -lt "$off" ]; then off=$b; fi
done
echo
echo "thermals on:        $(echo "scale=1; $on / 1000" | bc) ms, $(( 600000000 / on )) simulated s per wall s"
echo "thermal_density 0:  $(echo "scale=1; $off / 1000" | bc) ms, $(( 600000000 / off )) simulated s per wall s"
echo "thermals cost:      $(echo "scale=1; ($on - $off) * 100 / $off" | bc) % more wall time"
