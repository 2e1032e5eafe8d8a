#!/usr/bin/env bash
# Fuzz every reader of outside input with libFuzzer for a given time.
# Usage: ./fuzz.sh [seconds per target, default 60] [target ...]   (targets: settings aircraft sgi raw site)
# New crashes land in fuzz/crashes/<target>/; copy them into fuzz/seeds/<target>/ once fixed, so
# that the test run keeps them as regression cases.
set -euo pipefail
top="$(cd "$(dirname "$0")" && pwd)"
source "$top/scripts/common.sh"
seconds="${1:-60}"
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(settings aircraft sgi raw site)

need_packages clang libclang-rt-14-dev cmake make
cmake -S "$top" -B "$top/build-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
      -DCMAKE_CXX_COMPILER=clang++ -DF3F_FUZZ=ON -DF3F_CORE_ONLY=ON >/dev/null
cmake --build "$top/build-fuzz" --parallel "$(nproc)" >/dev/null

status=0
for t in "${targets[@]}"; do
    corpus="$top/build-fuzz/corpus/$t"
    crashes="$top/fuzz/crashes/$t"
    mkdir -p "$corpus" "$crashes"
    echo "== fuzz_$t for ${seconds}s"
    "$top/build-fuzz/fuzz/fuzz_$t" -max_total_time="$seconds" -max_len=65536 -print_final_stats=1 \
        -artifact_prefix="$crashes/" "$corpus" "$top/fuzz/seeds/$t" 2>&1 | grep -E '^(stat::|==|SUMMARY|#[0-9]+ *DONE)' || status=1
done
exit $status
