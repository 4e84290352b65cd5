#!/usr/bin/env bash
# Runs the program on a virtual display with a tray host, as a user's first start:
# the program starts the user's own forecast service from beside itself (its
# provider set by the options file there). It clicks the tray icon so that the main
# window shows, saves a screenshot beside the build's binaries and prints where it
# is. With --check it runs the test build of the program, and also verifies that
# the first refresh reached the service and that "Выход" ends the program with exit
# code 0, releasing its single-instance socket.
#   tools/testing/headless-run.sh BIN_DIR [--check]
set -euo pipefail
# Window titles are Cyrillic: xdotool matches them only in a UTF-8 locale.
export LC_ALL=C.UTF-8
bin=$(cd "$1" && pwd)
check=${2:-}
root=$(cd "$(dirname "$0")/../.." && pwd)
label="headless run"
source "$root/tools/lib/common.sh"
make_scratch

if [[ "$check" == "--check" ]]; then
  program_binary="$bin/velmaro_under_test"
else
  program_binary="$bin/velmaro"
fi

# The program looks for its files and its service beside itself: run a copy in a
# fresh folder.
mkdir -p "$work/program" "$work/home"
mkdir -m 0700 "$work/runtime"
cp "$program_binary" "$work/program/velmaro"
cp "$bin/velmaro-forecast-service" "$root/assets/mclist.dat" "$root/assets/stations.csv" "$work/program/"
provider=${VELMARO_PROVIDER:-open-meteo,met-norway}
{
  echo "provider = $provider"
  [[ -z "${VELMARO_UPSTREAM:-}" ]] || echo "upstream = $VELMARO_UPSTREAM"
} >"$work/program/velmaro-forecast-service.conf"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_STATE_HOME="$work/home/.state" XDG_CACHE_HOME="$work/home/.cache" \
  XDG_RUNTIME_DIR="$work/runtime"
unset VELMARO_TEST_SERVICE_BASE
service_log="$XDG_STATE_HOME/velmaro/forecast-service.log"
# The service the program starts runs on its own; it ends with the run.
at_exit 'pkill -f "^$work/program/velmaro-forecast-service" || true'

start_virtual_display
start_tray_host

"$work/program/velmaro" >"$work/program.log" 2>&1 &
program=$!
# The first refresh's first request; its answer tells how the refresh ends: with the
# forecast, or (the real provider without internet) with the message box.
first_answer='^GET /rppr.php?s=27612 HTTP/1.1 [0-9]'
wait_for 40 grep -q "$first_answer" "$service_log" 2>/dev/null \
  || fail "no refresh reached the service: $(cat "$service_log" "$work/program.log" 2>&1)"
echo "forecast service: $(head -n 1 "$service_log")"
reached=yes
grep "$first_answer" "$service_log" | head -n 1 | grep -q ' HTTP/1.1 200 ' || reached=no
if [[ "$reached" == yes ]]; then
  # The refresh ends with its last request, the official text of the default station.
  wait_for 20 grep -q '^GET /rpprof.php?s=27612 ' "$service_log" \
    || fail "the refresh did not end: $(cat "$service_log" "$work/program.log" 2>&1)"
fi

panel=$(xdotool search --name '^panel$' | head -n 1) || true
[[ -n "$panel" ]] || fail "no tray host"
wait_for 20 bash -c "[[ \$(xwininfo -children -id $panel 2>/dev/null) == *child* ]]" || true
eval "$(xdotool getwindowgeometry --shell "$panel")"
tray_x=$((X + WIDTH / 2)) tray_y=$((Y + HEIGHT / 2))

# A message box of the program's ("Velmaro") is pressed OK as a person would: it has the
# focus given to it, and Return presses its one button.
press_ok_on_the_box() {
  local box
  wait_for 20 bash -c "xdotool search --onlyvisible --name '^Velmaro\$' >/dev/null" \
    || fail "$1: no message box came up"
  box=$(xdotool search --onlyvisible --name '^Velmaro$' | head -n 1)
  xdotool windowfocus --sync "$box" key Return
  wait_for 10 bash -c "! xdotool search --onlyvisible --name '^Velmaro\$' >/dev/null" \
    || fail "$1: OK did not close the message box"
}

if [[ "$reached" == yes ]]; then
  xdotool mousemove "$tray_x" "$tray_y" click 1
  wait_for 10 bash -c "xdotool search --onlyvisible --name 'Прогноз погоды от Зорвента' >/dev/null" \
    || fail "the tray click did not show the main window"
else
  # Without a forecast the tray click rightly shows nothing; "Обновить прогноз" (the
  # menu's second item) tries again and shows the main window after its box.
  press_ok_on_the_box "the first refresh"
  xdotool mousemove "$tray_x" "$tray_y" click 3
  sleep 1
  xdotool key Down Down Return
  press_ok_on_the_box "Обновить прогноз"
  wait_for 10 bash -c "xdotool search --onlyvisible --name 'Прогноз погоды от Зорвента' >/dev/null" \
    || fail "Обновить прогноз did not show the main window"
fi
sleep 1
shots="$(dirname "$bin")/screenshots"
mkdir -p "$shots"
shot="$shots/velmaro-$(date +%Y%m%d-%H%M%S).png"
import -window root "$shot"
echo "screenshot: $shot"
if [[ "$reached" == no ]]; then
  why=$(grep "$first_answer" "$service_log" | head -n 1 | sed -n 's/^[^(]* (\(.*\))$/\1/p')
  echo "the forecast provider could not be reached${why:+ ($why)}: the program says that it cannot connect"
fi

if [[ "$check" == "--check" ]]; then
  grep -E '^GET ' "$service_log" | head -n 3
  # Right click opens the menu at the pointer; the last item is "Выход".
  xdotool mousemove "$tray_x" "$tray_y" click 3
  sleep 1
  xdotool key Up Return
  status=0
  wait_for 10 bash -c "! kill -0 $program 2>/dev/null" || fail "Выход did not end the program"
  wait "$program" || status=$?
  [[ $status -eq 0 ]] || fail "the program ended with exit code $status"
  # Ending through the event loop releases what the program holds.
  [[ ! -e "$work/runtime/velmaro.socket" ]] || fail "Выход left velmaro.socket behind"
  echo "Выход ended the program with exit code 0 and removed its socket"
else
  kill "$program" 2>/dev/null || true
fi
