#!/usr/bin/env bash
# Runs the launcher's start-up benchmark under a private Xvfb:
#   bench/launcher/run.sh BUILD_DIR [runs] [MAIN] [BEFORE]
# MAIN (default BUILD_DIR/main/main) may be another build's program; BEFORE, a further program
# (say, the previous build's main) run in every turn as well, for a before/after. The baselines
# are the bare Qt window and the floor window (the texts of this build's first frame as plain
# labels, launcher_floor_window).
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
runs=${2:-21}
main=${3:-$build/main/main}
before=${4:-}
runtime=$(mktemp -d)
temp=$(mktemp -d)
trap 'rm -rf "$runtime" "$temp"' EXIT
export XDG_RUNTIME_DIR=$runtime TMPDIR=$temp
unset QT_QPA_PLATFORM
# The floor window draws the texts of this build's first frame, taken offscreen first.
"$build/bench/launcher/launcher_offscreen_bench" --write-texts="$temp/texts.json" \
    --program-dir="$build/main"
export QOR_FLOOR_TEXTS=$temp/texts.json
xvfb-run -a -s "-screen 0 1600x1000x24" \
    "$build/bench/launcher/launcher_startup_bench" "$main" \
    "$build/bench/launcher/launcher_bare_window" "$build/bench/launcher/launcher_floor_window" \
    "$runs" ${before:+"$before"}
