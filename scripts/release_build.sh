# Sourced by run.sh and bench.sh: the optimised tree they share.
#   velto_release_build <build dir> <target>...
# Configures the tree on first use (or when it was configured with another
# compiler), then builds the targets incrementally: a second call with
# nothing changed compiles nothing.
#
# The test suite builds with Clang; this tree builds with GCC, Debian's
# default compiler, with warnings as errors, so that both compilers keep the
# code free of warnings. VELTO_RELEASE_CXX picks another compiler.

velto_release_build() {
  local build="$1"
  shift
  local root
  root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
  local cxx
  cxx="$(command -v "${VELTO_RELEASE_CXX:-g++}")"

  # A tree configured with another compiler cannot switch in place.
  if [ -f "$build/CMakeCache.txt" ] \
    && ! grep -qx "CMAKE_CXX_COMPILER:[A-Z]*=$cxx" "$build/CMakeCache.txt"; then
    rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
  fi
  # Once configured, the build itself reconfigures when a CMake file changes;
  # configuring again each time would only cost time.
  if [ ! -f "$build/CMakeCache.txt" ] || [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja \
      -DCMAKE_CXX_COMPILER="$cxx" \
      -DCMAKE_BUILD_TYPE=Release \
      -DVELTO_SANITIZE=OFF \
      -DVELTO_WERROR=ON \
      -DVELTO_BUILD_TESTS=OFF \
      -DVELTO_BUILD_BENCHMARKS=ON >/dev/null
  fi
  local targets=()
  for target in "$@"; do
    targets+=(--target "$target")
  done
  cmake --build "$build" -j "${VELTO_JOBS:-$(nproc)}" "${targets[@]}"
}
