#!/usr/bin/env bash
# Install what is missing, build the simulator and start it.
# Usage: ./run.sh [aircraft-file] [--calibrate] [toolkit options]
# The program starts from the folder you are in: your settings and runs stay in your own folders
# (~/.config/f3f, ~/.local/share/f3f), which no build touches; a folder of your own that holds an
# f3f.cfg is used for everything instead.
set -euo pipefail
top="$(cd "$(dirname "$0")" && pwd)"
source "$top/scripts/common.sh"

need_packages "${build_packages[@]}"
build_project "$top/build" Release
exec "$top/build/run/f3f" "$@"
