#!/usr/bin/env bash
# Installs what the build needs, builds with a CMake preset and runs every test.
#   tools/test.sh          the dev preset
#   tools/test.sh asan     AddressSanitizer and UndefinedBehaviorSanitizer
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-dev}
tools/ensure-packages.sh
cmake --preset "$preset"
cmake --build --preset "$preset" -j "$(nproc)"
ctest --preset "$preset" -j "$(nproc)"
