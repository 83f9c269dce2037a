#!/usr/bin/env bash
# Configures and builds one build tree: scripts/build.sh DIR [cmake options...]
# The generator is CMAKE_GENERATOR's, Ninja when unset (scripts/cmake_generator.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/cmake_generator.sh"
dir=$1; shift
cmake -S "$root" -B "$dir" "$qor_config_option" "$@" >/dev/null
cmake --build "$dir" --config "$qor_config" -j "$(nproc)"
