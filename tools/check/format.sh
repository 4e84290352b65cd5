#!/usr/bin/env bash
# Fails, naming the files, when a C++ file of the tree differs from what clang-format
# makes of it under .clang-format. `cmake --build --preset dev --target format`
# rewrites them.
set -euo pipefail
cd "$(dirname "$0")/../.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
clang-format --dry-run --Werror "${files[@]}"
echo "format: ${#files[@]} files follow .clang-format"
