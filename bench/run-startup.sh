#!/usr/bin/env bash
# Start-up and peak memory of the real program against a separate minimal Qt
# program (bench/startup_floor.cpp), alternating. On an X display with a tray host
# and a session bus, as a user's desktop has them: the display given in DISPLAY, or
# a virtual one (Xvfb, trayer, a dbus-daemon session bus) when those are installed;
# on the offscreen platform otherwise. The program finds the user's own forecast
# service running, as at every start but the first: the service is started by hand
# for a scratch user folder that the program then runs with.
#   bench/run-startup.sh [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
label="start-up bench"
source tools/lib/common.sh
# The default build: the program with its libcurl of HTTP alone where it can be made.
tools/lib/configure.sh dev >/dev/null
cmake --build --preset dev -j "$(nproc)" --target velmaro velmaro-forecast-service startup_floor startup_bench >/dev/null
make_scratch
log=$work/service.log
# The home of the service and of the program alike: the service records its port there.
export HOME=$work XDG_CONFIG_HOME=$work/.config XDG_CACHE_HOME=$work/.cache XDG_RUNTIME_DIR=$work/runtime
mkdir -m 0700 "$XDG_RUNTIME_DIR"

if [[ -n "${DISPLAY:-}" ]]; then
  display="the X display $DISPLAY given"
elif command -v Xvfb >/dev/null && command -v trayer >/dev/null && command -v dbus-daemon >/dev/null; then
  start_virtual_display
  dbus-daemon --session --nofork --nopidfile --print-address=4 --address="unix:path=$work/bus" 4>"$work/bus-address" >/dev/null &
  pids+=($!)
  wait_for 10 test -s "$work/bus-address" || fail "the session bus did not start"
  export DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus-address")
  start_tray_host
  # The tray host takes the notification area's selection once it has mapped.
  sleep 0.5
  display="a virtual X display (Xvfb) with a tray host (trayer) and a session bus"
else
  export QT_QPA_PLATFORM=offscreen
  display="Qt's offscreen platform (no X display, tray host or session bus here)"
fi
echo "display: $display"

"$root/build/dev/bin/velmaro-forecast-service" --provider generated --city-list assets/mclist.dat \
  --stations assets/stations.csv >"$log" 2>&1 &
pids+=($!)
wait_for 10 grep -q listening "$log" || fail "the service did not start: $(cat "$log")"
build/dev/bin/startup_bench build/dev/bin/velmaro build/dev/bin/startup_floor "$log" assets/mclist.dat "${1:-21}"
