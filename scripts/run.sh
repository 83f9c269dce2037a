#!/usr/bin/env bash
# Sets up a fresh machine, builds the analyzer program and starts it. Without a display it
# runs under Xvfb.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
source "$root/scripts/cmake_generator.sh"
"$root/scripts/build.sh" "$root/build"
program="$root/build$qor_config_subdir/main/main"
if [ ! -x "$program" ]; then
  echo "run: the analyzer program is not built yet" >&2
  exit 0
fi
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$program"
fi
exec xvfb-run -a "$program"
