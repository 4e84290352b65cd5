#!/usr/bin/env bash
# Starts the local forecast service on a free port and runs the start-up benchmark
# (on the offscreen platform unless a display is set).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$(nproc)" --target startup_probe startup_bench velmaro-forecast-service >/dev/null
log=$(mktemp)
build/dev/bin/velmaro-forecast-service --port 0 --city-list assets/mclist.dat >"$log" &
service=$!
trap 'kill $service; rm -f "$log"' EXIT
for _ in $(seq 100); do grep -q listening "$log" && break; sleep 0.05; done
base=$(sed -n 's/^listening on //p' "$log" | head -n 1)
[[ -n "${DISPLAY:-}" ]] || export QT_QPA_PLATFORM=offscreen
build/dev/bin/startup_bench build/dev/bin/startup_probe "$base" assets/mclist.dat "${1:-15}"
