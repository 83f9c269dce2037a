#!/usr/bin/env bash
# Builds the engine, the texts and the installer's system operations for 64-bit Windows
# (mingw-w64, no Qt) and runs their tests under Wine in a private, throw-away Wine prefix.
# scripts/test-windows.sh [BUILD_DIR [CMAKE_OPTIONS...]]   (default: build-win)
# The generator is CMAKE_GENERATOR's, Ninja when unset (scripts/cmake_generator.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/cmake_generator.sh"
dir=${1:-$root/build-win}
shift || true

cmake -S "$root" -B "$dir" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw.cmake" \
  "$qor_config_option" -DQOR_WITH_GUI=OFF -DQOR_BENCH=OFF "$@" >/dev/null
cmake --build "$dir" --config "$qor_config" -j "$(nproc)"

# A fresh prefix per run: no state from earlier runs or from the user's own ~/.wine.
export WINEPREFIX
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/qor-wine.XXXXXX")
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Wine names Unix files in the locale's character set: the tests' Cyrillic folder names need
# a UTF-8 locale, whatever locale the run was started with.
export LC_ALL=C.UTF-8
# Console tests need no display; without one Wine creates no windows at all.
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT

# One Wine server for the whole run, started before anything else in the prefix: left to
# itself it ends whenever no Wine program runs (a gap between tests on a loaded machine), and
# the next test starts a new one whose services (winedevice.exe) inherit that test's output
# pipe and hold it open long after the test ended. It holds none of our output either. The
# clean-up ends it.
wineserver -p >/dev/null 2>&1
wineboot -i >/dev/null 2>&1
status=0
# Under heavy load Wine now and then fails to start a test program at all (no output, exit
# within a tenth of a second); such a test gets one more run, a real failure fails twice.
ctest --test-dir "$dir" -C "$qor_config" --output-on-failure -j "$(nproc)" \
  --repeat until-pass:2 || status=$?
exit "$status"
