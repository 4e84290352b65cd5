#!/usr/bin/env bash
# Makes or removes the temporary Wine prefix of the Windows test run.
#   tools/windows/wine-prefix.sh create|remove DIR
set -euo pipefail
action=$1 prefix=$2
case "$action" in
  create)
    rm -rf "$prefix"
    export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    wineboot=$(command -v wineboot || true)
    if [[ -n "$wineboot" ]]; then "$wineboot" --init; else "$(command -v wine64 || echo /usr/lib/wine/wine64)" wineboot --init; fi
    "$(command -v wineserver || echo /usr/lib/wine/wineserver)" --wait
    ;;
  remove)
    WINEPREFIX="$prefix" "$(command -v wineserver || echo /usr/lib/wine/wineserver)" --kill 2>/dev/null || true
    rm -rf "$prefix"
    ;;
  *) echo "usage: $0 create|remove DIR" >&2; exit 2 ;;
esac
