#!/usr/bin/env bash
# Makes the Debian packages mirelvanta (the client) and mirelvanta-server from the default
# tree, into build/packages/. With --built, packs the tree as it stands, without building.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
if [ "${1:-}" != "--built" ]; then
    jobs=$(nproc 2>/dev/null || echo 2)
    cmake --preset default >/dev/null
    cmake --build --preset default -j"$jobs" --target mirelvanta updatemv mvregister \
        MV_Resource mv_music mv_music_module mvserver mv_package_docs
fi
rm -rf build/packages
(cd build && cpack -G DEB >/dev/null)
ls build/packages/*.deb
