#!/usr/bin/env bash
# Runs every fuzz target from its seed corpus for a fixed number of inputs, or a fixed time
# when that comes first (the server's target replays whole sessions and is slow per input).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${MV_FUZZ_RUNS:-20000}
seconds=${MV_FUZZ_SECONDS:-40}
dir=${1:-build-fuzz/bin}
shopt -s nullglob
targets=("$dir"/fuzz_*)
if [ ${#targets[@]} -eq 0 ]; then
    echo "no fuzz targets in $dir: build the fuzz preset first" >&2
    exit 1
fi
for t in "${targets[@]}"; do
    name=$(basename "$t")
    work=$(mktemp -d)
    cp -r "fuzz/corpus/${name#fuzz_}/." "$work/" 2>/dev/null || true
    if ! "$t" -runs="$runs" -max_total_time="$seconds" -max_len=4096 "$work" >"$work.log" 2>&1; then
        tail -n 40 "$work.log" >&2
        echo "$name: failed" >&2
        exit 1
    fi
    done_runs=$(grep -o 'Done [0-9]* runs' "$work.log" | tail -n 1 || true)
    echo "$name: clean (${done_runs:-no runs reported})"
    rm -rf "$work" "$work.log"
done
