#!/usr/bin/env bash
# Under X: SIGTERM and SIGINT end the program at once in every input method, the USB transmitter's
# and its calibration included (a joystick library must not keep them for itself).
set -u
# On an X server of its own: the other window tests find their windows by title.
if [ -z "${F3F_OWN_X:-}" ] && command -v xvfb-run > /dev/null; then
    F3F_OWN_X=1 exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$0" "$@"
fi
source "$(dirname "$0")/x_window.sh"
run_dir="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$run_dir"/f3f "$run_dir"/*.air "$run_dir"/*.rgba "$run_dir"/*.raw "$work"/
cd "$work"
failed=0

# ends_on SIGNAL METHOD [ARGS...]: starts the program with that input method, sends the signal once
# its window is up and checks that it ended by it within 2 s.
ends_on() {
    local signal=$1 method=$2
    shift 2
    sed "s/^input_method MOUSE/input_method $method/" "$run_dir"/f3f.cfg > f3f.cfg
    # A command started in the background by a script ignores SIGINT unless told otherwise.
    env --default-signal=INT ./f3f "$@" > out.txt 2>&1 &
    local pid=$!
    local window
    window=$(wait_for_window --pid $pid --name "F3F Simulator")
    [ -n "$window" ] || { echo "FAIL: $method $*: no window"; cat out.txt; kill -9 $pid; failed=1; return; }
    sleep 0.5
    kill -"$signal" $pid
    for _ in $(seq 1 20); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
    if kill -0 $pid 2>/dev/null; then
        echo "FAIL: $method $*: SIG$signal did not end the program"
        kill -9 $pid
        failed=1
    fi
    wait $pid 2>/dev/null
}

for signal in TERM INT; do
    ends_on $signal MOUSE
    ends_on $signal USB
    ends_on $signal USB k2-f3f.air --calibrate
done
[ $failed = 0 ] && echo "ok: SIGTERM and SIGINT end the program with the mouse, the USB transmitter and its calibration"
exit $failed
