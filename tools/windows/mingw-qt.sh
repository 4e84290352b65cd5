#!/usr/bin/env bash
# Qt for the MinGW-w64 cross-build (tools/windows/mingw-qt-build.sh), built once per machine
# into a cache outside the clone,
# ${VELMARO_CACHE_DIR:-${XDG_CACHE_HOME:-~/.cache}/velmaro}/mingw-qt/<version>-<hash>,
# keyed by the Qt version (the host's, whose moc, rcc and uic the build uses) and a
# hash of the build script and the toolchain file. LINK is made a symbolic link to it.
# The prefix is installed into a staging folder and renamed into place, so a build
# that stops half-way leaves nothing that a later run would use.
#   tools/windows/mingw-qt.sh LINK
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
link=$(realpath -m "$1")
version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
key=$(cat "$here/mingw-qt-build.sh" "$here/../../cmake/mingw-w64-x86_64.cmake" | sha256sum | cut -c1-16)
home=${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}
cache=${VELMARO_CACHE_DIR:-${XDG_CACHE_HOME:-$home/.cache}/velmaro}/mingw-qt
prefix=$cache/qt6-base-$version-$key
use_prefix() { mkdir -p "$(dirname "$link")" && ln -sfn "$prefix" "$link"; }
if [[ -d "$prefix" ]]; then
  echo "mingw qt: cached in $prefix"
  use_prefix
  exit 0
fi
mkdir -p "$cache"
# What a build stopped a day ago or more left behind (a build takes under an hour).
find "$cache" -maxdepth 1 -name 'building.*' -mmin +1440 -exec rm -rf {} +
work=$(mktemp -d "$cache/building.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$here/mingw-qt-build.sh" "$version" "$prefix" "$work/stage" "$work"
# A run that finished first in the meantime wins; its prefix is as good as this one.
mv -T "$work/stage$prefix" "$prefix" 2>/dev/null || [[ -d "$prefix" ]]
echo "mingw qt: installed into $prefix ($(du -sh "$prefix" | cut -f1))"
use_prefix
