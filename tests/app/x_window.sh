# Sourced by the tests under X. wait_for_window SEARCH...: the id of the first window that
# `xdotool search SEARCH...` finds, waited for up to 10 s; empty when none came.
wait_for_window() {
    local window=""
    for _ in $(seq 1 100); do
        window=$(xdotool search "$@" 2>/dev/null | head -n 1)
        [ -n "$window" ] && break
        sleep 0.1
    done
    echo "$window"
}
