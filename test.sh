#!/usr/bin/env bash
# Install what is missing, build, and run every test. Exits non-zero on any failure.
set -euo pipefail
top="$(cd "$(dirname "$0")" && pwd)"
source "$top/scripts/common.sh"

need_packages "${build_packages[@]}" "${test_packages[@]}"
build_project "$top/build" Release
cd "$top/build"
if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "$(nproc)"
else
    ctest --output-on-failure -j "$(nproc)"
fi
