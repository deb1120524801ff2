#!/usr/bin/env bash
# Starts Velto from an optimised build, after installing what the machine
# lacks and building what changed:
#   scripts/run.sh [model.step | project.vlt]   the window, on a model or empty
#   scripts/run.sh --mcp                        the MCP server on stdin/stdout
# Every argument goes to the program. What the script and the build print goes
# to standard error: standard output is the program's alone, which the MCP
# protocol needs.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VELTO_RUN_BUILD_DIR:-$root/build/release}"

exec 3>&1 1>&2

# The window needs a display; say how to get one before a long build, not
# after. The MCP server makes do without one.
needs_display=1
for argument in "$@"; do
  if [ "$argument" = "--mcp" ]; then
    needs_display=0
  fi
done
if [ "$needs_display" = 1 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] \
  && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  quoted=""
  if [ $# -gt 0 ]; then
    quoted=" $(printf '%q ' "$@")"
    quoted="${quoted% }"
  fi
  cat <<MESSAGE
velto: no display (neither DISPLAY nor WAYLAND_DISPLAY is set).
Run it on a virtual X server; the 3D view then renders in software:
  xvfb-run -a -s "-screen 0 1600x1000x24" $0$quoted
MESSAGE
  exit 2
fi

"$root/scripts/setup.sh"
# shellcheck source=scripts/release_build.sh
source "$root/scripts/release_build.sh"
velto_release_build "$build" velto

exec "$build/app/velto" "$@" 1>&3 3>&-
