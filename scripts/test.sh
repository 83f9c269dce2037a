#!/usr/bin/env bash
# Sets up a fresh machine, then builds and runs every test: the normal build, the same
# tests under AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer, the fuzz
# targets (libFuzzer, 30 seconds each), and the Windows build under Wine.
# In CI (CI=true) every compiler warning is an error. The generator is CMAKE_GENERATOR's,
# Ninja when unset (scripts/cmake_generator.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
source "$root/scripts/cmake_generator.sh"

strict=()
if [ "${CI:-}" = true ]; then strict=(-DQOR_WERROR=ON); fi

"$root/scripts/build.sh" "$root/build" "${strict[@]}"
ctest --test-dir "$root/build" -C "$qor_config" --output-on-failure -j "$(nproc)"

"$root/scripts/build.sh" "$root/build-sanitize" -DQOR_SANITIZE=ON -DQOR_BENCH=OFF "${strict[@]}"
# Leaks inside Qt, fontconfig and the system libraries are suppressed by name; a leak of our
# own code fails its test.
ASAN_OPTIONS=detect_leaks=1 \
  LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0" \
  ctest --test-dir "$root/build-sanitize" -C "$qor_config" --output-on-failure -j "$(nproc)"

CC=clang CXX=clang++ "$root/scripts/build.sh" "$root/build-fuzz" -DQOR_FUZZ=ON
ctest --test-dir "$root/build-fuzz" -C "$qor_config" --output-on-failure -j 2

"$root/scripts/test-windows.sh" "$root/build-win" "${strict[@]}"
