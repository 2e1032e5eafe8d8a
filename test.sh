#!/usr/bin/env bash
# Install what is missing, build, and run every test. Exits non-zero on any failure.
#   1. the Release build: every test, the drawing tests under Xvfb when there is no display; then
#      ./run.sh as a new user runs it, and the installed tree and the Debian package;
#   2. the core and its tests built with AddressSanitizer and UndefinedBehaviorSanitizer,
#      warnings as errors;
#   3. with clang, the fuzz targets over their seeds and past crashes (regressions, no fuzzing).
set -euo pipefail
top="$(cd "$(dirname "$0")" && pwd)"
source "$top/scripts/common.sh"

need_packages "${build_packages[@]}" "${test_packages[@]}" clang libclang-rt-14-dev

# Runs a command under X: the display there is, or Xvfb's. Xvfb without -noreset resets when its
# last client leaves, and a program starting during the reset cannot open the display.
under_x() {
    if [ -z "${DISPLAY:-}" ]; then
        xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$@"
    else
        "$@"
    fi
}

echo "== Release build and tests"
build_project "$top/build" Release
(cd "$top/build" && under_x ctest --output-on-failure -j "$(nproc)")
echo "== ./run.sh as a new user, the installed tree and the Debian package"
under_x "$top/tests/run_script_test.sh"
under_x "$top/tests/install_test.sh" "$top/build"

echo "== Sanitizer build (address, undefined) of the core and its tests"
build_project "$top/build-sanitize" RelWithDebInfo -DF3F_SANITIZE=ON -DF3F_CORE_ONLY=ON
(cd "$top/build-sanitize" && ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions="$top/scripts/lsan.supp" UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j "$(nproc)")

if command -v clang++ >/dev/null 2>&1; then
    echo "== Fuzz targets over their seeds and past crashes"
    build_project "$top/build-fuzz" RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DF3F_FUZZ=ON -DF3F_CORE_ONLY=ON
    (cd "$top/build-fuzz" && ctest --output-on-failure -j "$(nproc)" -R fuzz_)
fi
