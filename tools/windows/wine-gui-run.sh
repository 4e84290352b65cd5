#!/usr/bin/env bash
# Runs a Qt test program cross-built for Windows under Wine on a virtual X display,
# which Wine's window driver draws on, so that the program's windows go through Qt's
# Windows platform plugin as on Windows. QtTest's console report does not reach a
# pipe under Wine, so it is written to a file and printed from there.
#   tools/windows/wine-gui-run.sh PROGRAM.exe [ARGUMENTS...]
set -euo pipefail
if [[ -z "${VELMARO_VIRTUAL_DISPLAY:-}" ]]; then
  VELMARO_VIRTUAL_DISPLAY=1 exec xvfb-run -a "$0" "$@"
fi
here=$(cd "$(dirname "$0")" && pwd)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
report=$(mktemp)
trap 'rm -f "$report"' EXIT
# A Wine session keeps the display of its first program: a new one for this display,
# ended before the display goes.
"$wineserver" -k 2>/dev/null || true
status=0
"$here/wine-run.sh" "$@" -o "Z:$report,txt" || status=$?
"$wineserver" -k 2>/dev/null || true
cat "$report"
exit "$status"
