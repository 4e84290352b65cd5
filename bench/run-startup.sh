#!/usr/bin/env bash
# Start-up and peak memory of the real program against a separate minimal Qt
# program (bench/startup_floor.cpp), alternating, on the offscreen platform unless a
# display is set. The program talks to the forecast service at its built-in address,
# 127.0.0.1:8765, which must be free.
#   bench/run-startup.sh [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$(nproc)" --target velmaro velmaro-forecast-service startup_floor startup_bench >/dev/null
log=$(mktemp)
build/dev/bin/velmaro-forecast-service --port 8765 --provider generated --city-list assets/mclist.dat \
  --stations assets/stations.csv >"$log" 2>&1 &
service=$!
trap 'kill $service 2>/dev/null; rm -f "$log"' EXIT
for _ in $(seq 100); do grep -q listening "$log" && break; sleep 0.05; done
grep -q listening "$log" || { echo "the service could not listen on 127.0.0.1:8765: $(cat "$log")" >&2; exit 1; }
[[ -n "${DISPLAY:-}" ]] || export QT_QPA_PLATFORM=offscreen
build/dev/bin/startup_bench build/dev/bin/velmaro build/dev/bin/startup_floor "$log" assets/mclist.dat "${1:-21}"
