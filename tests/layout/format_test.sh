#!/usr/bin/env bash
# Every C++ source is formatted as .clang-format says.
set -uo pipefail
top=${1:?source dir}
cd "$top" || exit 2
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    files=$(git ls-files '*.cpp' '*.h')
else
    files=$(find . -path ./build\* -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
fi
# shellcheck disable=SC2086
if ! clang-format --dry-run --Werror $files; then
    echo "clang-format: the files above need formatting (clang-format -i)" >&2
    exit 1
fi
echo "$(wc -w <<<"$files") files formatted"
