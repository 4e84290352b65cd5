#!/usr/bin/env bash
# Fails when a folder of src/ or service/ includes from a folder above it. Each folder
# may include from itself and from the folders below it that it links; src/CMakeLists.txt
# and the README's layout show the same layers.
#   tools/check/layers.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
# It reads the tracked files: a copy without Git is skipped (ctest's skip code).
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || { echo "check-layers: not a Git work tree"; exit 77; }

declare -A allowed=(
  [src]=""
  [src/text]="text"
  [src/platform]="platform"
  [src/stations]="stations platform text"
  [src/protocol]="protocol stations text"
  [src/settings]="settings stations platform text"
  [src/schedule]="schedule"
  [src/forecast]="forecast protocol stations text"
  [src/own_service]="own_service platform text"
  [src/http]="http own_service settings stations platform text"
  [src/refresh]="refresh protocol forecast own_service settings stations platform text http"
  [src/ui]="ui refresh protocol forecast settings stations platform schedule text"
  [src/app]="ui"
  [service]="protocol forecast own_service settings stations platform text http"
)

status=0
for folder in $(git ls-files src service | sed 's|/[^/]*$||' | sort -u); do
  if [[ -z "${allowed[$folder]+set}" ]]; then
    echo "check-layers: $folder has no place in the layers (add it to tools/check/layers.sh)" >&2
    status=1
    continue
  fi
  while IFS=: read -r file line text; do
    [[ "$text" =~ ^\#include\ \"([a-z_]+)/ ]] && target=${BASH_REMATCH[1]}
    if [[ " ${allowed[$folder]} " != *" $target "* ]]; then
      echo "check-layers: $file:$line includes from $target/, above $folder" >&2
      status=1
    fi
  done < <(git grep -nE '^#include "[a-z_]+/' -- ":(glob)$folder/*.h" ":(glob)$folder/*.cpp" ":(glob)$folder/*.in" || true)
done
[[ $status -eq 0 ]] && echo "check-layers: every include keeps to the layers"
exit $status
