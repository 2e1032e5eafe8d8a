#!/usr/bin/env bash
# Install what is missing, build the simulator and start it in its run folder.
# Usage: ./run.sh [aircraft-file] [toolkit options]
set -euo pipefail
top="$(cd "$(dirname "$0")" && pwd)"
source "$top/scripts/common.sh"

need_packages "${build_packages[@]}"
build_project "$top/build" Release
cd "$top/build/run"
exec ./f3f "$@"
