#!/usr/bin/env bash
# ./run.sh as a new user runs it (a HOME of its own, under X): the first start makes the settings
# in ~/.config/f3f; a wind changed in the menu and saved there survives a second ./run.sh, which
# rebuilds and starts again; the build's own files are left as shipped.
set -u
top="$(cd "$(dirname "$0")/.." && pwd)"
source "$top/tests/app/x_window.sh"
work=$(mktemp -d)
trap 'kill $pid 2>/dev/null; rm -rf "$work"' EXIT
mkdir "$work/home" "$work/here"
cd "$work/here"
export HOME="$work/home"
unset XDG_CONFIG_HOME XDG_DATA_HOME
failed=0
fail() { echo "FAIL: $*"; failed=1; }
settings="$HOME/.config/f3f/f3f.cfg"

F3F_MENU_GEOMETRY=1 "$top/run.sh" > out.txt 2>&1 &
pid=$!
window=$(for _ in $(seq 1 60); do w=$(wait_for_window --pid $pid --name "F3F Simulator"); [ -n "$w" ] && { echo "$w"; break; }; done)
[ -n "$window" ] || { echo "FAIL: ./run.sh opened no window"; tail -20 out.txt; exit 1; }
sleep 1
grep -q "^First start: your settings are $settings, a copy of the shipped ones.$" out.txt || fail "no first-start line"
cmp -s "$settings" "$top/data/f3f.cfg" || fail "the first settings are not the shipped ones"
send_key "$window" Tab
sleep 1
wind=$(menu_place wind_speed out.txt); save=$(menu_place save out.txt)
[ -n "$wind" ] && [ -n "$save" ] || { fail "the menu did not say where its items are"; tail -5 out.txt; }
menu_click "$window" $wind
xdotool type --delay 100 "12.8"   # m/s: the shipped settings show metric units
xdotool key Return
sleep 0.3
menu_click "$window" $save
grep -q "^Menu: Saved to f3f.cfg.$" out.txt || fail "Save did not say it saved"
grep -q "^wind_velocity 41.9948 " "$settings" || fail "the wind was not saved (in ft/s) in $settings"
send_key "$window" Escape
sleep 0.3
send_key "$window" Escape
for _ in $(seq 1 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
wait $pid

# A second ./run.sh: the build runs again and the saved wind is still the pilot's.
F3F_EXIT_AFTER_FIRST_FRAME=1 "$top/run.sh" > again.txt 2>&1 || fail "the second ./run.sh failed: $(tail -5 again.txt)"
grep -q "^wind_velocity 41.9948 " "$settings" || fail "the second ./run.sh lost the saved wind"
grep -q "^First start" again.txt && fail "the second start was taken for a first one"
grep -q "^Settings in $HOME/.config/f3f, runs in $HOME/.local/share/f3f, data from $top/build/run.$" again.txt ||
    fail "the second start did not say where its files are: $(head -3 again.txt)"
cmp -s "$top/build/run/f3f.cfg" "$top/data/f3f.cfg" || fail "the build's run folder holds a changed f3f.cfg"
[ $failed = 0 ] && echo "ok: ./run.sh keeps the pilot's saved settings across a rebuild"
exit $failed
