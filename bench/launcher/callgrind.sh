#!/usr/bin/env bash
# Instructions from a process start to its first complete frame, offscreen, counted by
# callgrind (independent of the machine's load):
#   bench/launcher/callgrind.sh BUILD_DIR [PROGRAM_DIR...]
# Counts the baselines (bare Qt window, QMainWindow with one QLabel) and the analyzer started
# from each PROGRAM_DIR (default BUILD_DIR/main), as launcher_offscreen_bench runs them. The
# profiles stay in a temporary folder that is printed, for callgrind_annotate.
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
shift
dirs=("$@")
[ ${#dirs[@]} -gt 0 ] || dirs=("$build/main")
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 1; }
out=$(mktemp -d)
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR=$runtime TMPDIR=$runtime QT_QPA_PLATFORM=offscreen
bench=$build/bench/launcher/launcher_offscreen_bench

count() {  # TAG LABEL KIND DIR
    local file=$out/callgrind.$1.out
    valgrind --tool=callgrind --callgrind-out-file="$file" \
        "$bench" --child "$3" "$4" 3 3>/dev/null 2>/dev/null >/dev/null
    printf '%-50s %'"'"'15d\n' "$2" "$(sed -n 's/^totals: //p' "$file")"
}

printf '%-50s %15s\n' "program (offscreen, to the first frame)" "instructions"
count bare "bare Qt window" bare "$build/main"
count qt-label "QMainWindow with one QLabel" text "$build/main"
n=0
for dir in "${dirs[@]}"; do
    dir=$(cd "$dir" && pwd)
    count "main-$n" "analyzer from $dir" main "$dir"
    n=$((n + 1))
done
echo "profiles: $out"
