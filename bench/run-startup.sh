#!/usr/bin/env bash
# Start-up and peak memory of the real program against a separate minimal Qt
# program (bench/startup_floor.cpp), alternating, on the offscreen platform unless a
# display is set. The program finds the user's own forecast service running, as at
# every start but the first: the service is started by hand for a scratch user
# folder that the program then runs with.
#   bench/run-startup.sh [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$(nproc)" --target velmaro velmaro-forecast-service startup_floor startup_bench >/dev/null
scratch=$(mktemp -d)
log=$scratch/service.log
# The home of the service and of the program alike: the service records its port there.
export HOME=$scratch XDG_CONFIG_HOME=$scratch/.config XDG_RUNTIME_DIR=$scratch/runtime
mkdir -m 0700 "$XDG_RUNTIME_DIR"
build/dev/bin/velmaro-forecast-service --provider generated --city-list assets/mclist.dat \
  --stations assets/stations.csv >"$log" 2>&1 &
service=$!
trap 'kill $service 2>/dev/null; wait; rm -rf "$scratch"' EXIT
for _ in $(seq 100); do grep -q listening "$log" && break; sleep 0.05; done
grep -q listening "$log" || { echo "the service did not start: $(cat "$log")" >&2; exit 1; }
[[ -n "${DISPLAY:-}" ]] || export QT_QPA_PLATFORM=offscreen
build/dev/bin/startup_bench build/dev/bin/velmaro build/dev/bin/startup_floor "$log" assets/mclist.dat "${1:-21}"
