#!/usr/bin/env bash
# Builds what is missing, then starts the user's own forecast service and the program.
# With a desktop both run until "Выход"; without one they run on a virtual display,
# the tray icon is clicked and a screenshot of the main window is saved.
# The service serves real forecasts from Open-Meteo, else MET Norway. Without internet the program
# says that it cannot connect; without a display its box is then pressed OK, and
# "Обновить прогноз" shows the main window, as a person would do. VELMARO_PROVIDER=
# generated serves invented forecasts without any network, for an offline
# demonstration; VELMARO_UPSTREAM=URL asks another host of Open-Meteo's API, and that
# alone.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/lib/ensure-packages.sh
tools/lib/configure.sh dev >/dev/null
# Also the compressed documents, so that `cmake --install build/dev` works afterwards.
cmake --build --preset dev -j "$(nproc)" --target velmaro velmaro-forecast-service \
  velmaro_compressed_docs
bin=build/dev/bin
if [[ -n "${VELMARO_UPSTREAM:-}" ]]; then
  export VELMARO_PROVIDER=${VELMARO_PROVIDER:-open-meteo}
else
  export VELMARO_PROVIDER=${VELMARO_PROVIDER:-open-meteo,met-norway}
fi
if [[ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  exec tools/testing/headless-run.sh "$bin"
fi
# The user's own service, with the provider asked for; the program would start one
# itself. When one of the user's runs already, it says so and that one serves.
"$bin/velmaro-forecast-service" --provider "$VELMARO_PROVIDER" \
  ${VELMARO_UPSTREAM:+--upstream "$VELMARO_UPSTREAM"} \
  --city-list assets/mclist.dat --stations assets/stations.csv &
service=$!
trap 'kill $service 2>/dev/null' EXIT
"$bin/velmaro"
