#!/usr/bin/env bash
# Under X: Tab opens the menu over the frame and the flight stands still while it is open; a new
# wind speed typed in and applied starts the flight again in that wind; Save writes f3f.cfg with
# only that value changed, into the file as it is then (a hand edit made meanwhile stays, the
# input method the program fell back to is not saved, the file's mode stays), and the program
# starts again from it; a read-only file is not saved. Esc closes the menu first.
set -u
source "$(dirname "$0")/x_window.sh"
run_dir="$1"
work=$(mktemp -d)
trap 'kill $pid 2>/dev/null; rm -rf "$work"' EXIT
cp "$run_dir"/f3f "$run_dir"/f3f.cfg "$run_dir"/*.air "$work"/
cp "$run_dir"/*.rgba "$run_dir"/*.raw "$work"/ 2>/dev/null
cd "$work"
# A site file of the pilot's named in mixed case, and a loop of links that is no site.
sed 's/^name RIDGE /name MySlope /' "$run_dir"/ridge.site > MySlope.site
ln -s loop.site loop.site
# The parallel-port box it asks for is not there: the program flies with the mouse.
sed -i 's/^input_method MOUSE /input_method PARALLEL1 /' f3f.cfg
chmod 600 f3f.cfg
failed=0
fail() { echo "FAIL: $*"; failed=1; }

F3F_MENU_GEOMETRY=1 ./f3f >out.txt 2>&1 &
pid=$!
window=$(wait_for_window --pid $pid --name "F3F Simulator")
[ -n "$window" ] || { echo "FAIL: no window"; cat out.txt; exit 1; }
sleep 1
import -window "$window" before.png
send_key "$window" Tab
sleep 1
import -window "$window" open.png
sleep 2
import -window "$window" still.png
[ "$(compare -metric AE before.png open.png null: 2>&1)" -gt 20000 ] || fail "Tab did not open the menu over the frame"
[ "$(compare -metric AE open.png still.png null: 2>&1)" -eq 0 ] || fail "the flight moved while the menu was open"

# Started in a working folder, the menu lists that folder's gliders and readable site files.
grep -q "^menu lists gliders: k2-f3f.air trainer.air; sites: MYSLOPE$" out.txt ||
    fail "the menu's lists: $(grep '^menu lists' out.txt)"
wind=$(menu_place wind_speed out.txt); apply=$(menu_place apply out.txt); save=$(menu_place save out.txt)
[ -n "$wind" ] && [ -n "$apply" ] && [ -n "$save" ] || { fail "the menu did not say where its items are"; cat out.txt; }
# A hand edit while the program runs.
sed -i 's/^dt 0.005 /dt 0.004 /' f3f.cfg
cp f3f.cfg edited.cfg
menu_click "$window" $wind
# The shipped settings show metric units: the wind is typed in m/s and kept in ft/s in the file.
xdotool type --delay 100 "12.8"
xdotool key Return
sleep 0.3
menu_click "$window" $apply
grep -q "^Menu: the flight starts again (CAPE_COD, wind 12.8 m/s from 0 degrees, k2-f3f.air).$" out.txt ||
    fail "Apply did not start the flight again in the new wind"
menu_click "$window" $save
grep -q "^Menu: Saved to f3f.cfg.$" out.txt || fail "Save did not say it saved"
diff edited.cfg f3f.cfg > changes.txt
if [ "$(grep -c '^[<>]' changes.txt)" -ne 2 ] || ! grep -q '^> wind_velocity 41.9948 ' changes.txt; then
    fail "f3f.cfg should differ from the hand-edited file in its wind line only:"; cat changes.txt
fi
[ "$(stat -c %a f3f.cfg)" = 600 ] || fail "Save changed the file's mode to $(stat -c %a f3f.cfg)"
chmod 444 f3f.cfg
cp f3f.cfg saved.cfg
menu_click "$window" $save
grep -q "^Menu: Not saved: f3f.cfg is read-only.$" out.txt || fail "Save did not refuse the read-only file"
cmp -s saved.cfg f3f.cfg || fail "the read-only file was changed"
chmod 600 f3f.cfg
# The units switch at once: the wind line over the frame changes as the radio button is clicked,
# and Save keeps the choice.
import -window "$window" metric.png
menu_click "$window" $(menu_place imperial out.txt)
sleep 0.5
import -window "$window" imperial.png
[ "$(compare -metric AE metric.png imperial.png null: 2>&1)" -gt 200 ] || fail "the imperial units changed nothing on the screen"
menu_click "$window" $save
grep -q "^units IMPERIAL " f3f.cfg || fail "Save did not keep the units: $(grep '^units' f3f.cfg)"
send_key "$window" Escape   # closes the menu
sleep 0.5
kill -0 $pid 2>/dev/null || fail "Esc with the menu open ended the program"
send_key "$window" Escape   # now ends it
for _ in $(seq 1 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
wait $pid; status=$?
[ $status -eq 0 ] || fail "Esc ended the program with status $status"

# The program reads the saved file back: it starts in the saved wind.
F3F_EXIT_AFTER_FIRST_FRAME=1 ./f3f > again.txt 2>&1
[ $? -eq 0 ] || { fail "the program did not start from the saved f3f.cfg"; cat again.txt; }
[ $failed -eq 0 ] && echo "ok: menu opens, pauses, applies a new wind, saves f3f.cfg"
exit $failed
