#!/usr/bin/env bash
# Builds the engine, the texts and the installer's system operations for 64-bit Windows
# (mingw-w64, no Qt) and runs their tests under Wine in a private, throw-away Wine prefix.
# scripts/test-windows.sh [BUILD_DIR [CMAKE_OPTIONS...]]   (default: build-win)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/build-win}
shift || true

cmake -S "$root" -B "$dir" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQOR_WITH_GUI=OFF -DQOR_BENCH=OFF "$@" >/dev/null
cmake --build "$dir" -j "$(nproc)"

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

wineboot -i >/dev/null 2>&1
status=0
# Under heavy load Wine now and then fails to start a test program at all (no output, exit
# within a tenth of a second); such a test gets one more run, a real failure fails twice.
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" --repeat until-pass:2 || status=$?
# Let the Wine server end on its own, so nothing of this run outlives the script; Wine's own
# services have been seen to linger after every test had ended, so the wait is bounded and the
# clean-up then ends the server.
timeout 120 wineserver -w || true
exit "$status"
