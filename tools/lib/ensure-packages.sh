#!/usr/bin/env bash
# Installs the Debian packages of a package list that are missing (by default
# tools/packages/build.txt). As root it runs apt-get; otherwise it prints the exact
# command and fails.
#   tools/lib/ensure-packages.sh [LIST]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
list=${1:-$here/../packages/build.txt}
mapfile -t wanted < <(grep -v -E '^\s*(#|$)' "$list")
missing=()
for package in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

command="apt-get install -y --no-install-recommends ${missing[*]}"
if [[ $(id -u) -ne 0 ]]; then
  echo "Missing Debian packages. Install them with:" >&2
  # sudo only where it is installed; otherwise as root, through su.
  if command -v sudo >/dev/null; then
    echo "  sudo apt-get update && sudo $command" >&2
  else
    echo "  su -c 'apt-get update && $command'" >&2
  fi
  exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
$command
