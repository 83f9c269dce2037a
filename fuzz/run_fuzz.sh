#!/usr/bin/env bash
# Runs one fuzz target for a while, starting from a copy of its seed corpus (the tree's corpus
# is never written), and fails on the first crash, leak or broken invariant.
#   run_fuzz.sh TARGET SEED_CORPUS SECONDS
set -euo pipefail
target=$1 seeds=$2 seconds=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus"
cp "$seeds"/* "$work/corpus/"
cd "$work"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
exec "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
  -artifact_prefix="$work/" "$work/corpus"
