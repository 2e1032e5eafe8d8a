#!/usr/bin/env bash
# Under X: the pointer is the stick. Pushing it to the top of the window pitches the glider
# down (it speeds up); to the right it banks and turns (the track changes). Read from the
# flight log, which carries height, ground speed and track every frame.
set -u
source "$(dirname "$0")/x_window.sh"
run_dir="$1"
work=$(mktemp -d)
trap 'kill $pid 2>/dev/null; rm -rf "$work"' EXIT
cp "$run_dir"/f3f "$run_dir"/f3f.cfg "$work"/
cd "$work"
sed -i -e 's/^location CAPE_COD/location DAVIS/' -e 's/^flight_record_mode FALSE/flight_record_mode TRUE/' \
       -e 's/^use_textures TRUE/use_textures FALSE/' -e 's/^wind_velocity 30/wind_velocity 0/' \
       -e 's/^launch_mode HAND/launch_mode AIR/' f3f.cfg
{ cat "$run_dir"/k2-f3f.air; echo "initial_altitude 1500 high above the field"; echo "initial_velocity 50 trim"; } > k2-f3f.air

./f3f >out.txt 2>&1 &
pid=$!
window=$(wait_for_window --pid $pid --name "Davis Field")
[ -n "$window" ] || { echo "FAIL: no window"; cat out.txt; exit 1; }

speed() { tail -n 1 flight.txt 2>/dev/null | awk '{print $2}'; }
track() { tail -n 1 flight.txt 2>/dev/null | awk '{print $3}'; }
# until_log TEST: polls the last line of the flight log (flushed every second) until the awk TEST on
# its speed ($2) and track ($3) holds, for at most 60 s: the outcome does not hang on how fast a
# loaded machine runs the program.
until_log() {
    for _ in $(seq 1 600); do
        tail -n 1 flight.txt 2>/dev/null | awk "NF == 3 && ($1) { ok = 1 } END { exit !ok }" && return 0
        sleep 0.1
    done
    return 1
}

xdotool mousemove --window "$window" 512 384   # centre: neutral stick
until_log '$2 > 0'
sleep 1
v_neutral=$(speed); d_neutral=$(track)
xdotool mousemove --window "$window" 512 320   # pointer up: elevator about +0.08, nose down
until_log "\$2 > $v_neutral + 5"
v_pushed=$(speed)
xdotool mousemove --window "$window" 700 384   # pointer right: aileron about +0.18, right bank
until_log "(\$3 - $d_neutral > 0.3) || ($d_neutral - \$3 > 0.3)"
d_turned=$(track)
send_key "$window" Escape
wait $pid
status=$?

echo "neutral: speed $v_neutral track $d_neutral; pushed: speed $v_pushed; turned: track $d_turned"
failed=0
awk -v a="$v_neutral" -v b="$v_pushed" 'BEGIN { exit !(b > a + 5) }' || { echo "FAIL: pushing did not speed the glider up"; failed=1; }
awk -v a="$d_neutral" -v b="$d_turned" 'BEGIN { d = b - a; if (d < 0) d = -d; exit !(d > 0.3) }' || { echo "FAIL: the right stick did not turn the glider"; failed=1; }
[ $status -eq 0 ] || { echo "FAIL: Esc gave status $status"; failed=1; }
exit $failed
