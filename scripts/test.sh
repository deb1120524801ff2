#!/usr/bin/env bash
# Sets up the machine, builds Velto and its tests (with AddressSanitizer and
# UndefinedBehaviorSanitizer, warnings as errors) and runs the whole suite.
# Ends with the build time, the test time, the ten slowest test cases and the
# cases skipped for want of the shared test files (see README.md).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VELTO_TEST_BUILD_DIR:-$root/build/test}"
# VELTO_JOBS caps parallel compiles and tests where the machine is shared.
jobs="${VELTO_JOBS:-$(nproc)}"

"$root/scripts/setup.sh"

# Clang builds this suite about twice as fast as GCC: every test source maps
# the precompiled header, and Clang's is a sixth the size. VELTO_CXX picks
# another compiler.
cxx="${VELTO_CXX:-clang++}"
# A tree configured with another compiler cannot switch in place.
if [ -f "$build/CMakeCache.txt" ] \
  && ! grep -qx "CMAKE_CXX_COMPILER:[A-Z]*=$(command -v "$cxx")" "$build/CMakeCache.txt"; then
  rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi

started=$(date +%s)
cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_BUILD_TYPE=Debug \
  -DVELTO_SANITIZE=ON \
  -DVELTO_WERROR=ON \
  -DVELTO_BUILD_BENCHMARKS=ON >/dev/null

cmake --build "$build" -j "$jobs"
built=$(date +%s)

# Third-party libraries keep process-lifetime allocations that LeakSanitizer
# would report; leak checks are left off, every other check stays on.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"

# Each test program writes its cases' times here; old files would mix in.
rm -rf "$build/test-results"
status=0
(cd "$build" && ctest --output-on-failure -j "$jobs") || status=$?
tested=$(date +%s)

echo
echo "Build: $((built - started)) s, tests: $((tested - built)) s"
/usr/bin/python3 "$root/scripts/slowest_tests.py" "$build/test-results" 10 || true
/usr/bin/python3 "$root/scripts/skipped_tests.py" "$build/test-results" || true
exit "$status"
