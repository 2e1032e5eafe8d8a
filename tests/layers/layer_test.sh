#!/bin/bash
# The layer check passes on the sources as they are and fails on each planted wrong include.
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
check=$root/scripts/layer_check.sh
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

if ! out=$("$check" "$root/src"); then fail "the sources break the layers:"; echo "$out"; fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Columns: the file a wrong include is planted in | the include.
while IFS='|' read -r file header; do
    rm -rf "$work/src"
    cp -r "$root/src" "$work/src"
    printf '#include %s\n' "$header" >>"$work/src/$file"
    if out=$("$check" "$work/src"); then
        fail "an include of $header in $file passes the layer check"
    elif ! grep -q "$file:[0-9]*:${header:1:-1}" <<<"$out"; then
        fail "the layer check does not name $file and $header: $out"
    fi
done <<'CASES'
fdm/integration.cpp|"f3f/f3f_run.h"
fdm/flight_model.h|"environment/wind.h"
fdm/gear.cpp|"input/parallel_port.h"
render/display.cpp|"app/keys.h"
render/text.cpp|"app/menu.h"
settings/settings.cpp|"render/text.h"
recording/recording.h|"app/idle_loop.h"
coach/coach.cpp|<GL/gl.h>
environment/thermals.cpp|"app/keys.h"
CASES

# The allowed ones stay allowed: the control record in the flight model, SDL in its device file.
rm -rf "$work/src"; cp -r "$root/src" "$work/src"
printf '#include "input/controls.h"\n' >>"$work/src/fdm/gear.cpp"
printf '#include <SDL2/SDL.h>\n' >>"$work/src/platform/sdl_usb_joystick.cpp"
if ! out=$("$check" "$work/src"); then fail "allowed includes are reported: $out"; fi

[ "$failures" -eq 0 ] && echo "layer tests: all passed"
exit $((failures > 0))
