#!/usr/bin/env bash
# Starts the local forecast service on a free port and runs the refresh benchmark.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/local-service.sh
build_and_start_service refresh_bench
build/dev/bin/refresh_bench "$base" assets/mclist.dat "${1:-200}"
