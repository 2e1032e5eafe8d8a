#!/bin/bash
# Checks that every folder of src/ includes only the layers below it:
#   the simulation folders never include render/ or app/, nor any GL or toolkit header;
#   the flight model knows nothing of the F3F task, the wind and thermals, the coach, the
#   recording or the pilots, and of the inputs only the control record;
#   drawing never reaches up into the program's wiring (app/).
# Usage: scripts/layer_check.sh [src folder]; exit status 1 with one line per wrong include.
set -u
src=${1:-$(dirname "$0")/../src}
core="settings aircraft fdm environment input f3f platform recording coach pilot util"
status=0

# includes FOLDER: "file:line:header" for every quoted or angled include under src/FOLDER.
includes() {
    [ -d "$src/$1" ] || return 0
    grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"][^>"]+[>"]' "$src/$1" -r \
        --include='*.h' --include='*.cpp' |
        sed -E 's#^'"$src"'/##; s#^([^:]+:[0-9]+):[[:space:]]*\#[[:space:]]*include[[:space:]]*[<"]([^>"]+)[>"].*#\1:\2#'
}

# forbid FOLDER PATTERN WHY [ALLOWED]: reports the includes of FOLDER whose header matches
# PATTERN (and not the pattern ALLOWED, which matches the whole "file:line:header").
forbid() {
    local hits
    hits=$(includes "$1" | grep -E ":[0-9]+:($2)" | grep -vE "^(${4:-^$})$" || true)
    if [ -n "$hits" ]; then
        while IFS= read -r hit; do echo "layer check: $hit: $3"; done <<<"$hits"
        status=1
    fi
}

for folder in $core; do
    forbid "$folder" '(render|app)/' "the simulation includes nothing of drawing or the program's wiring"
    # The real sound and joystick devices (platform/alsa_*, platform/sdl_*) are built into the
    # program only.
    forbid "$folder" 'GL/|imgui|SDL|alsa/|cairo' "the simulation uses the standard library only" \
        'platform/(alsa|sdl)_[a-z_]+\.cpp:[0-9]+:.*'

done
forbid fdm '(f3f|environment|coach|recording|pilot)/' "the flight model knows nothing of the task, the wind field, the coach, the recording or the pilots"
forbid fdm 'input/' "the flight model reads only the control record of input/" 'fdm/[a-z_]+\.(h|cpp):[0-9]+:input/controls\.h'
forbid render 'app/' "drawing reads the simulation and never the program's wiring"
exit $status
