#!/usr/bin/env bash
# Instructions from a process start to its first complete frame, offscreen, counted by
# callgrind (independent of the machine's load):
#   bench/launcher/callgrind.sh BUILD_DIR [PROGRAM_DIR...]
# Counts the baselines (bare Qt window, QMainWindow with one QLabel, and the floor: the texts
# of this build's analyzer's first frame drawn as plain labels in the same fonts) and the analyzer
# started from each PROGRAM_DIR (default BUILD_DIR/main), as launcher_offscreen_bench runs
# them, with each one's ratio to the floor and to the bare window. The profiles stay in a
# temporary folder that is printed, for callgrind_annotate.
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

"$bench" --write-texts="$out/texts.json" --program-dir="$build/main" >&2

bare=0 floor=0
count() {  # TAG LABEL KIND WHERE [MANIFEST]
    local file=$out/callgrind.$1.out total
    QOR_RECORDED_MANIFEST=${5:-} valgrind --tool=callgrind --callgrind-out-file="$file" \
        "$bench" --child "$3" "$4" 3 3>/dev/null 2>/dev/null >/dev/null
    total=$(sed -n 's/^totals: //p' "$file")
    if [ "$3" = bare ]; then bare=$total; fi
    if [ "$3" = floor ]; then floor=$total; fi
    printf '%-50s %'"'"'15d %8s %8s\n' "$2" "$total" \
        "$(awk -v a="$total" -v b="$floor" 'BEGIN { if (b > 0) printf "%.3f", a / b; else print "-" }')" \
        "$(awk -v a="$total" -v b="$bare" 'BEGIN { printf "%.3f", a / b }')"
}

printf '%-50s %15s %8s %8s\n' "program (offscreen, to the first frame)" "instructions" "/floor" "/bare"
count bare "bare Qt window" bare "$build/main"
count qt-label "QMainWindow with one QLabel" text "$build/main"
count floor "floor: the analyzer's first-frame texts as labels" floor "$out/texts.json"
n=0
for dir in "${dirs[@]}"; do
    dir=$(cd "$dir" && pwd)
    count "main-$n" "analyzer from $dir" main "$dir" "$("$bench" --print-manifest="$dir")"
    n=$((n + 1))
done
echo "profiles: $out"
