#!/usr/bin/env bash
# Builds the benchmarks in an optimised build (no sanitizers, no tests) and
# runs them; extra arguments go to every benchmark program.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VELTO_BENCH_BUILD_DIR:-$root/build/release}"

"$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVELTO_BUILD_TESTS=OFF -DVELTO_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build" -j "${VELTO_JOBS:-$(nproc)}"

cd "$root"
for program in $(find "$build/bench" -type f -name '*_bench' -perm -u+x | sort); do
  echo "== $(basename "$program")"
  "$program" "$@"
done
