# Sourced by the benchmarks: builds the given targets and the local forecast service,
# starts the service on a free port and sets "base" to its address. The service
# stops when the calling script exits.
build_and_start_service() {
  cmake --preset dev >/dev/null
  cmake --build --preset dev -j "$(nproc)" --target velmaro-forecast-service "$@" >/dev/null
  service_log=$(mktemp)
  build/dev/bin/velmaro-forecast-service --port 0 --provider generated \
    --city-list assets/mclist.dat --stations assets/stations.csv >"$service_log" &
  service_pid=$!
  trap 'kill $service_pid; rm -f "$service_log"' EXIT
  for _ in $(seq 100); do grep -q listening "$service_log" && break; sleep 0.05; done
  base=$(sed -n 's/^listening on \([^ ]*\).*/\1/p' "$service_log" | head -n 1)
}
