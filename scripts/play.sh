#!/usr/bin/env bash
# Builds the client and starts it against the configured game server.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh

jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset default >/dev/null
cmake --build --preset default -j"$jobs" --target mirelvanta

exec build/bin/mirelvanta "$@"
