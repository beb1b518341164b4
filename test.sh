#!/usr/bin/env bash
# Installs what is missing, checks the formatting of the C++ sources, builds
# everything with AddressSanitizer and UndefinedBehaviorSanitizer, runs every
# test, runs every fuzz target for a few seconds, then builds and runs the
# network tests (engine, game and content server) again under
# ThreadSanitizer. Benchmarks are built, not run.
set -euo pipefail
cd "$(dirname "$0")"

scripts/setup
scripts/check_format

jobs=$(nproc)
export TZ=UTC
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRB_SANITIZE=address,undefined >/dev/null
cmake --build build-asan -j "$jobs"
# The slow-renderer window check compares the song clock with the music in
# wall time for three minutes: it runs on its own after the rest, so that no
# other test holds up its frames or the sound device's thread, and once more
# if it fails (a machine busy with other work stalls the sound thread; a clock
# that is wrong fails twice).
ctest --test-dir build-asan -j "$jobs" --output-on-failure --timeout 900 -E 'SlowRenderer'
ctest --test-dir build-asan --output-on-failure --timeout 900 -R 'SlowRenderer' --repeat until-pass:2

# Every fuzz target for a few seconds (clang, ASan + UBSan; see fuzz/README.md).
scripts/fuzz --seconds 2 --jobs "$jobs"

export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRB_SANITIZE=thread -DRB_BENCH=OFF >/dev/null
cmake --build build-tsan -j "$jobs" --target engine_net_tests game_net_tests tools_content_server_tests
ctest --test-dir build-tsan -j "$jobs" -L net --output-on-failure --timeout 900
