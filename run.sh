#!/usr/bin/env bash
# Installs what is missing, builds a release build and runs the game with the
# given arguments (a window when a display exists, otherwise headless).
set -euo pipefail
cd "$(dirname "$0")"

scripts/setup >&2
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DRB_TESTS=OFF -DRB_BENCH=OFF >/dev/null
cmake --build build-release -j "$(nproc)" --target rhymblast2 >&2
exec build-release/rhymblast2 "$@"
