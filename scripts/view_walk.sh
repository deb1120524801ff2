#!/usr/bin/env bash
# Walks the optimised window as a user does, on a virtual X server with a
# compositing manager, as a desktop has: each file opened, Auto Dimension
# from the ribbon, the seven view buttons and one turn of the view by the
# mouse, with a screenshot and the counts of each view (values touching,
# values crossed by another dimension's line, the model's share of the view)
# and a hover of the values by real pointer moves. Writes view-walk.tsv and
# the screenshots into the report folder.
#   scripts/view_walk.sh <report dir> [file.step ...]
# Without files: every shared file of ../shared/testdata/step/ and CTC-02.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=scripts/release_build.sh
source "$root/scripts/release_build.sh"

if [ $# -lt 1 ]; then
  echo "usage: $0 <report dir> [file.step ...]" >&2
  exit 2
fi
reports="$(mkdir -p "$1" && cd "$1" && pwd)"
shift
files=("$@")
if [ ${#files[@]} -eq 0 ]; then
  shared="$root/../shared/testdata"
  for f in "$shared"/step/*.step "$shared"/step/*.stp "$shared"/step-extra/nist_ctc_02_asme1_ap203.stp; do
    [ -f "$f" ] && files+=("$(cd "$(dirname "$f")" && pwd)/$(basename "$f")")
  done
fi

"$root/scripts/setup.sh"
build="${VELTO_RELEASE_BUILD_DIR:-$root/build/release}"
velto_release_build "$build" view_walk

export QT_QPA_PLATFORM=xcb
xvfb-run -a -s "-screen 0 1600x1200x24" bash -c '
  xcompmgr & manager=$!
  sleep 1
  status=0
  "$0" "$@" || status=$?
  kill "$manager"
  exit "$status"
' "$build/bench/app/view_walk" "$reports" "${files[@]}"
echo "Report: $reports/view-walk.tsv"
