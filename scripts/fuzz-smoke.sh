#!/usr/bin/env bash
# Runs every fuzz target for a fixed number of inputs, starting from its seed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${MV_FUZZ_RUNS:-20000}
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
    if ! "$t" -runs="$runs" -max_len=4096 "$work" >"$work.log" 2>&1; then
        tail -n 40 "$work.log" >&2
        echo "$name: failed" >&2
        exit 1
    fi
    echo "$name: $runs runs clean"
    rm -rf "$work" "$work.log"
done
