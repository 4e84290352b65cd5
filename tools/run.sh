#!/usr/bin/env bash
# Builds what is missing, then starts the local forecast service and the program.
# With a desktop both run until "Выход"; without one they run on a virtual display,
# the tray icon is clicked and a screenshot of the main window is saved.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/ensure-packages.sh
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$(nproc)" --target velmaro velmaro-forecast-service
bin=build/dev/bin
if [[ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  exec tools/headless-run.sh "$bin"
fi
"$bin/velmaro-forecast-service" --port 8765 --city-list assets/mclist.dat &
service=$!
trap 'kill $service 2>/dev/null' EXIT
"$bin/velmaro"
