#!/usr/bin/env bash
# Requests per second and latency of the forecast service's cached answers with 50
# clients at once, the Open-Meteo gateway beside the generated provider.
#   bench/run-service.sh [REQUESTS_PER_CLIENT]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$(nproc)" --target velmaro-forecast-service service_bench >/dev/null
build/dev/bin/service_bench build/dev/bin/velmaro-forecast-service assets/mclist.dat \
  assets/stations.csv tests/data/open-meteo/moscow-7-days.json "${1:-200}"
