# Sourced by the tests under X.

# A program that is gone, or an X server that stops answering, must fail a test, not hang it:
# every screenshot and every xdotool call is given 30 s (timeout runs the programs themselves).
import() { timeout 30 import "$@"; }
xdotool() { timeout 30 xdotool "$@"; }

# send_key WINDOW KEY: a press and a release of KEY in the window. The release is sent again on its
# own: a program that ends on the press takes its window with it, xdotool then stops at the missing
# window before the release, and the key stays down in the X server, whose repeats of it end every
# program started after (Esc quits).
send_key() {
    xdotool key --window "$1" "$2"
    xdotool keyup "$2" 2>/dev/null
}

# A key left down by a test before this one is released.
if [ -n "${DISPLAY:-}" ]; then xdotool keyup Escape Tab Return 2>/dev/null; fi

# wait_for_window SEARCH...: the id of the first window that `xdotool search SEARCH...` finds,
# waited for up to 30 s (a loaded machine starts the program slowly); empty when none came.
wait_for_window() {
    local window=""
    for _ in $(seq 1 300); do
        window=$(xdotool search "$@" 2>/dev/null | head -n 1)
        [ -n "$window" ] && break
        sleep 0.1
    done
    echo "$window"
}

# menu_place ITEM LOG: "x y" of a menu item, from the places the program says with
# F3F_MENU_GEOMETRY set (its console in LOG).
menu_place() { awk -v w="$1" '$1 == "menu" && $3 == w { print $5, $6 }' "$2" | head -n 1; }

# menu_click WINDOW X Y: a click of the left button at a place in the window.
menu_click() {
    xdotool mousemove --window "$1" "$2" "$3"
    sleep 0.2
    xdotool mousedown 1; sleep 0.2; xdotool mouseup 1
    sleep 0.3
}
