#!/usr/bin/env bash
# Runs the launcher's start-up benchmark under a private Xvfb:
#   bench/launcher/run.sh BUILD_DIR [runs] [MAIN] [BEFORE]
# MAIN (default BUILD_DIR/main/main) may be another build's program; BEFORE, a further program
# (say, the previous build's main) run in every turn as well, for a before/after.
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
xvfb-run -a -s "-screen 0 1600x1000x24" \
    "$build/bench/launcher/launcher_startup_bench" "$main" \
    "$build/bench/launcher/launcher_bare_window" "$build/bench/launcher/launcher_text_window" \
    "$runs" ${before:+"$before"}
