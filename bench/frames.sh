#!/usr/bin/env bash
# The frame benchmark for both sites, textures off and on, and the start-up time to the first
# frame; run in the run folder with a display (bench.sh starts Xvfb).
set -euo pipefail
for site in CAPE_COD DAVIS RIDGE SEACLIFF; do
    for textures in 0 1; do ./frame_bench "$site" "$textures" 300; done
done
echo "Start-up to the first frame (s), five runs:"
for _ in 1 2 3 4 5; do
    start=$(date +%s.%N)
    F3F_EXIT_AFTER_FIRST_FRAME=1 ./f3f >/dev/null 2>&1
    echo "$(date +%s.%N) - $start" | bc
done
