#!/usr/bin/env bash
# Builds everything once and runs every test: the unit and integration tests, the same suite
# built with AddressSanitizer and UndefinedBehaviorSanitizer, and a short run of each fuzz
# target. The last line is ctest's summary of all of it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh

jobs=$(nproc 2>/dev/null || echo 2)
export QT_QPA_PLATFORM=offscreen

# The fuzz targets are built with clang in a tree of their own.
cmake --preset fuzz -DMV_WERROR=ON >/dev/null
cmake --build --preset fuzz -j"$jobs"

cmake --preset asan -DMV_WERROR=ON >/dev/null
cmake --build --preset asan -j"$jobs"

cmake --preset default -DMV_WERROR=ON -DMV_FUZZ_TREE="$PWD/build-fuzz" \
    -DMV_ASAN_TREE="$PWD/build-asan" -DMV_RUN_COMMAND_TEST=ON >/dev/null
cmake --build --preset default -j"$jobs"

ctest --preset default -j"$jobs"
