#!/usr/bin/env bash
# Builds the release tree and runs the benchmarks; each prints its ratio against the
# baseline it measures beside it, and whether the budget holds. The start-up and table CPU
# benchmarks also run under an X server of their own (Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh

jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset release -DMV_BUILD_BENCH=ON >/dev/null
cmake --build --preset release -j"$jobs"

bin=build-release/bin
status=0
for b in bench_net bench_lobby bench_render; do
    echo "== $b"
    # Five short runs of each, the least disturbed of them compared: a shared machine only ever
    # adds time, to either side of a ratio.
    QT_QPA_PLATFORM=offscreen "$bin/$b" --benchmark_min_time=0.2 --benchmark_repetitions=5 ||
        status=1
done
echo "== bench_login_flood"
"$bin/bench_login_flood" || status=1
echo "== bench_server_load"
"$bin/bench_server_load" || status=1
echo "== bench_tls"
"$bin/bench_tls" || status=1
echo "== bench_frontends (a throwaway PostgreSQL cluster)"
scripts/with-postgres.sh "$bin/bench_frontends" || status=1
echo "== bench_request_cost (a throwaway PostgreSQL cluster)"
scripts/with-postgres.sh "$bin/bench_request_cost" || status=1
echo "== bench_payout (offscreen)"
QT_QPA_PLATFORM=offscreen "$bin/bench_payout" 2>/dev/null || status=1

display=70
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
    display=$((display + 1))
done
Xvfb ":$display" -screen 0 1600x1200x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X$display" ] && break
    sleep 0.1
done
echo "== bench_payout (Xvfb)"
DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$bin/bench_payout" 2>/dev/null || status=1
echo "== bench_startup (Xvfb)"
DISPLAY=":$display" "$bin/bench_startup" || status=1
exit $status
