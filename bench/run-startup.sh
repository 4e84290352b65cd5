#!/usr/bin/env bash
# Starts the local forecast service on a free port and runs the start-up benchmark
# (on the offscreen platform unless a display is set).
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/local-service.sh
build_and_start_service startup_probe startup_bench
[[ -n "${DISPLAY:-}" ]] || export QT_QPA_PLATFORM=offscreen
build/dev/bin/startup_bench build/dev/bin/startup_probe "$base" assets/mclist.dat "${1:-15}"
