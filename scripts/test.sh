#!/usr/bin/env bash
# Sets up the machine, builds Velto and its tests (with AddressSanitizer and
# UndefinedBehaviorSanitizer, warnings as errors) and runs the whole suite.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VELTO_TEST_BUILD_DIR:-$root/build/test}"
# VELTO_JOBS caps parallel compiles and tests where the machine is shared.
jobs="${VELTO_JOBS:-$(nproc)}"

"$root/scripts/setup.sh"

cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug \
  -DVELTO_SANITIZE=ON \
  -DVELTO_WERROR=ON \
  -DVELTO_BUILD_BENCHMARKS=ON >/dev/null

cmake --build "$build" -j "$jobs"

# Third-party libraries keep process-lifetime allocations that LeakSanitizer
# would report; leak checks are left off, every other check stays on.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"

cd "$build"
ctest --output-on-failure -j "$jobs" --timeout 600
