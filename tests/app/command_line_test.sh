#!/usr/bin/env bash
# The three programs as command-line programs: --help and --version on standard output with
# status 0, a bad command line on standard error with status 2, both forms of long options, "--"
# ending the options, "-" for standard output, a file that cannot be written giving status 1, and
# the toolkit's -geometry reaching the window (under X).
set -u
# On an X server of its own: the other window tests find their windows by title.
if [ -z "${F3F_OWN_X:-}" ] && command -v xvfb-run > /dev/null; then
    F3F_OWN_X=1 exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$0" "$@"
fi
source "$(dirname "$0")/x_window.sh"
run_dir="$1"
top="$(cd "$(dirname "$0")/../.." && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$run_dir"/f3f.cfg "$run_dir"/*.air "$work"/
cp "$run_dir"/*.rgba "$run_dir"/*.raw "$work"/ 2>/dev/null
cd "$work"
failed=0
fail() { echo "FAIL: $*"; failed=1; }
version=$(sed -n 's/^project(f3f_sim VERSION \([0-9.]*\) .*/\1/p' "$top/CMakeLists.txt")
[ -n "$version" ] || fail "no version in CMakeLists.txt"

# expect STATUS STREAM PATTERN COMMAND...: the command's status and the first line of one stream.
expect() {
    local status=$1 stream=$2 pattern=$3
    shift 3
    env -u DISPLAY "$@" > out.txt 2> err.txt < /dev/null
    local got=$?
    [ $got -eq "$status" ] || fail "$*: status $got, not $status: $(head -c 300 err.txt)"
    grep -q -- "$pattern" "$stream" || fail "$*: $stream lacks \"$pattern\": $(tail -c 200 out.txt) / $(tail -c 200 err.txt)"
}

for program in f3f f3f-sim f3f-review; do
    expect 0 out.txt "^usage: $program " "$run_dir/$program" --help
    [ -s err.txt ] && fail "$program --help wrote on standard error"
    expect 0 out.txt "^$program $version$" "$run_dir/$program" --version
    expect 2 err.txt "^$program: unknown option --fly$" "$run_dir/$program" --fly
    [ -s out.txt ] && fail "$program --fly wrote on standard output"
done
expect 2 err.txt "^f3f: only one aircraft file may be given$" "$run_dir/f3f" a.air b.air
expect 2 err.txt "^f3f: -geometry needs a value$" "$run_dir/f3f" -geometry
expect 2 err.txt "^f3f-review: --site needs a value$" "$run_dir/f3f-review" run.rec --site

# Both forms of a long option, "--" before a file name that looks like an option, "-" for stdout.
expect 0 out.txt "^t,x,y,z," "$run_dir/f3f-sim" --seconds=1 --trace -
[ "$(grep -c '^[0-9]' out.txt)" -eq 100 ] || fail "--seconds=1 --trace - gave $(grep -c '^[0-9]' out.txt) rows"
cp k2-f3f.air ./-odd.air
expect 0 out.txt "^Read in airplane data file successfully.$" "$run_dir/f3f-sim" --seconds 1 -- -odd.air

# A file that cannot be written: status 1, whatever else went right.
mkdir folder
expect 1 err.txt "^f3f-sim: the sound file folder/x/calls.wav was not written" "$run_dir/f3f-sim" --seconds 1 --sound-wav folder/x/calls.wav
expect 1 out.txt "No review written" "$run_dir/f3f-sim" --seconds 40 --review folder/x/review.png
expect 1 out.txt "No review written" "$run_dir/f3f-sim" --autopilot --review folder/x/review.png

# Under X: -geometry sets the window's size and does not name the aircraft file.
if [ -n "${DISPLAY:-}" ]; then
    "$run_dir/f3f" -geometry 640x480+10+10 > out.txt 2>&1 &
    pid=$!
    window=$(wait_for_window --pid $pid --name "F3F Simulator")
    if [ -z "$window" ]; then
        fail "-geometry: no window: $(cat out.txt)"
    else
        sleep 0.5
        size=$(xwininfo -id "$window" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
        [ "$size" = 640x480 ] || fail "-geometry 640x480 gave a window of $size"
    fi
    kill $pid 2>/dev/null; wait $pid 2>/dev/null
    grep -q "Unable to open airplane data file" out.txt && fail "-geometry was taken for the aircraft file"
fi
[ $failed = 0 ] && echo "ok: --help, --version, bad options, option forms, - for output, unwritable files, -geometry"
exit $failed
