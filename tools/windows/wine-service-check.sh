#!/usr/bin/env bash
# The Windows build of the forecast service, run under Wine with generated
# forecasts, answers the program's requests from a Linux client.
#   tools/windows/wine-service-check.sh SERVICE.exe CITY_LIST STATIONS
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
label="service under Wine"
source "$here/../lib/common.sh"
fail_details() { cat "$work/service.log"; }
make_scratch
cp "$1" "$2" "$3" "$work/"
cd "$work"
"$here/wine-run.sh" "./$(basename "$1")" --port 0 --provider generated --city-list mclist.dat \
  --stations stations.csv >service.log 2>&1 &
pids+=($!)
wait_for 30 grep -qs listening service.log || true
base=$(sed -n 's/^listening on \([^ ]*\).*/\1/p' service.log | head -n 1)
[[ -n "$base" ]] || fail "it did not start"
payload=$(curl -sf "$base/rppr.php?s=27612") || fail "no payload"
[[ $(printf '%s' "$payload" | base64 -d | tr -cd ';' | wc -c) -eq 26 ]] || fail "not 27 fields: $payload"
[[ $(curl -sf "$base/rppr.php?itu&s=27612") == 27612 ]] || fail "no week page tail"
# Each answer is read whole before it is searched: a search that stops at its match
# would end a download still being written and fail the pipeline.
official=$(curl -sf "$base/rpprof.php?s=27612" | iconv -f cp1251 -t utf-8) || fail "no official text"
[[ "$official" == *'Температура воздуха'* ]] || fail "no official text"
page=$(curl -sf "$base/forecasts5000/27612") || fail "no week page"
[[ "$page" == *'Прогноз на неделю'* ]] || fail "no week page"
echo "the Windows service answered a Linux client: $(printf '%s' "$payload" | base64 -d | cut -d';' -f1-9)"
