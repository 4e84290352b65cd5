#!/usr/bin/env bash
# Builds what is missing and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/ensure-packages.sh
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$(nproc)"
if [[ ! -x build/dev/bin/velmaro ]]; then
  echo "Built the core library and its tests. The program itself (tray icon and windows)"
  echo "is not part of this tree yet, so there is nothing to start."
  exit 0
fi
exec build/dev/bin/velmaro
