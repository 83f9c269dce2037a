#!/usr/bin/env bash
# Sets up a fresh machine, then builds and runs every test: the normal build, the same
# tests under AddressSanitizer and UndefinedBehaviorSanitizer, and the Windows build under Wine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"

"$root/scripts/build.sh" "$root/build"
ctest --test-dir "$root/build" --output-on-failure -j "$(nproc)"

"$root/scripts/build.sh" "$root/build-sanitize" -DQOR_SANITIZE=ON -DQOR_BENCH=OFF
ASAN_OPTIONS=detect_leaks=0 ctest --test-dir "$root/build-sanitize" --output-on-failure -j "$(nproc)"

if [ -x "$root/scripts/test-windows.sh" ]; then
  "$root/scripts/test-windows.sh"
fi
