#!/usr/bin/env bash
# Under X: the program opens its window with the title of the site and ends with status 0 on
# Esc; without f3f.cfg in the working folder, in the user's settings or in installed data it ends
# with its message and status 1 before any window opens.
set -u
source "$(dirname "$0")/x_window.sh"
run_dir="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$run_dir"/f3f "$run_dir"/k2-f3f.air "$run_dir"/f3f.cfg "$work"/
cp "$run_dir"/*.rgba "$run_dir"/*.raw "$work"/ 2>/dev/null
cd "$work"
failed=0

check_title() {
    local expected="$1"
    ./f3f >out.txt 2>&1 &
    local pid=$!
    local window
    window=$(wait_for_window --name "$expected")
    if [ -z "$window" ]; then
        echo "FAIL: no window titled '$expected'"; cat out.txt; kill $pid; failed=1; return
    fi
    # Esc, pressed again each second until the program has ended (a key sent while the window is
    # still being mapped can be lost by the X server).
    local status=124
    for tick in $(seq 1 50); do
        if [ $((tick % 10)) -eq 1 ]; then
            xdotool windowfocus --sync "$window" 2>/dev/null
            send_key "$window" Escape 2>/dev/null
        fi
        if ! kill -0 $pid 2>/dev/null; then wait $pid; status=$?; break; fi
        sleep 0.1
    done
    if [ $status -ne 0 ]; then
        echo "FAIL: Esc ended '$expected' with status $status"; kill $pid 2>/dev/null; failed=1
    else
        echo "ok: window '$expected', Esc exits 0"
    fi
}

check_title "Aerolark-f3f v1.3: F3F Simulator"
sed -i 's/^location CAPE_COD/location DAVIS/' f3f.cfg
check_title "Aerolark: Kestrelmoor RC Flight Simulator, Davis Field, Zazorad, Vururovovizud"

# A full-screen mode the display cannot enter: said so, and the program opens its window; with
# no location line it is the sea cliff, as for a window.
sed -i -e 's/^fullscreen FALSE/fullscreen TRUE/' -e 's/^x_resolution .*/x_resolution 5000/' -e '/^location /d' f3f.cfg
check_title "Aerolark-f3f v1.3: F3F Simulator"
if grep -q "^Cannot enter full-screen mode 5000x768:32@60; opening a window instead.$" out.txt; then
    echo "ok: full-screen fallback"
else
    echo "FAIL: no full-screen fallback message:"; cat out.txt; failed=1
fi

rm f3f.cfg
env -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME="$work/home" ./f3f >out.txt 2>&1
status=$?
expected="There is no f3f.cfg in the working folder, in $work/home/.config/f3f or in the installed data.
Unable to open Aerolark-f3f configuration file f3f.cfg"
if [ $status -ne 1 ] || [ "$(cat out.txt)" != "$expected" ]; then
    echo "FAIL: missing f3f.cfg gave status $status and: $(cat out.txt)"; failed=1
else
    echo "ok: missing f3f.cfg"
fi
exit $failed
