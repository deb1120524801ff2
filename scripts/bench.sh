#!/usr/bin/env bash
# Builds the benchmarks in the optimised tree that scripts/run.sh uses (no
# sanitizers, no tests) and runs them; extra arguments go to every benchmark
# program.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VELTO_BENCH_BUILD_DIR:-$root/build/release}"

"$root/scripts/setup.sh"
# shellcheck source=scripts/release_build.sh
source "$root/scripts/release_build.sh"
velto_release_build "$build"

cd "$root"
for program in $(find "$build/bench" -type f -name '*_bench' -perm -u+x | sort); do
  echo "== $(basename "$program")"
  "$program" "$@"
done
