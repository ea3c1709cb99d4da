#!/usr/bin/env bash
# Builds the release tree and runs the benchmarks; each prints its ratio against the
# baseline it measures beside it, and whether the budget holds.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh

jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset release -DMV_BUILD_BENCH=ON >/dev/null
cmake --build --preset release -j"$jobs"

status=0
for b in build-release/bin/bench_*; do
    echo "== $(basename "$b")"
    QT_QPA_PLATFORM=offscreen "$b" --benchmark_min_time=0.5 || status=1
done
exit $status
