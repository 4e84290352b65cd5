#!/usr/bin/env bash
# Builds Qt for the MinGW-w64 cross-build from Debian's own qt6-base source package:
# Core, Gui, Widgets, Test, Network without TLS (the program's one-instance pipe) and
# the Windows and offscreen platform plugins, as shared libraries, for the prefix
# PREFIX, installed into the staging folder STAGE (as DESTDIR). WORK holds the
# sources and objects. Prints how long each step took. tools/windows/mingw-qt.sh runs it and
# keys its cache by this file.
#   tools/windows/mingw-qt-build.sh VERSION PREFIX STAGE WORK
#
# Debian's source leaves out the tablet header the Windows plugin includes; Wine's
# development package (LGPL, fetched, not installed) has an equivalent one, which an
# adapter header gives the two names Qt expects. The plugin also needs one guard for
# a build without OpenGL.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
version=$1 prefix=$2 stage=$3 work=$4
source "$here/debian-source.sh"
started=$SECONDS
step() { echo "mingw qt: $1 after $((SECONDS - started)) s"; }

if ! debian_source_fetch "$work" "$work/apt-source.log" "qt6-base=$version" ||
   ! debian_binary_fetch "$work" libwine-dev; then
  echo "mingw qt: apt-get could not fetch qt6-base $version's source or libwine-dev:" >&2
  cat "$work/apt-source.log" >&2
  exit 1
fi
cd "$work"
dpkg-source -x qt6-base_*.dsc qtbase >/dev/null
dpkg-deb -x libwine-dev_*.deb wine
step "sources unpacked"

wintab=qtbase/src/3rdparty/wintab
mkdir -p "$wintab"
cp wine/usr/include/wine/wine/windows/wintab.h "$wintab/wine-wintab.h"
cp wine/usr/include/wine/wine/windows/pktdef.h "$wintab/pktdef.h"
cat >"$wintab/wintab.h" <<'HEADER'
/* Wine's wintab.h with the two macros Wine's own headers would supply. */
#pragma once
#include <windows.h>
#ifndef DECL_WINELIB_TYPE_AW
#  ifdef UNICODE
#    define DECL_WINELIB_TYPE_AW(type) typedef type##W type;
#  else
#    define DECL_WINELIB_TYPE_AW(type) typedef type##A type;
#  endif
#endif
#ifndef API
#  define API WINAPI
#endif
#include "wine-wintab.h"
HEADER
sed -i 's/^#if QT_CONFIG(dynamicgl)$/#if QT_CONFIG(dynamicgl) \&\& QT_CONFIG(opengl)/' \
  qtbase/src/plugins/platforms/windows/qwindowswindow.cpp

mkdir build
(cd build && cmake ../qtbase -G Ninja \
   -DCMAKE_TOOLCHAIN_FILE="$here/../../cmake/mingw-w64-x86_64.cmake" \
   -DVELMARO_TOOLCHAIN_COMPILERS_ONLY=ON \
   -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
   -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
   -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
   -DFEATURE_ssl=OFF -DFEATURE_schannel=OFF -DFEATURE_sql=OFF -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF \
   -DFEATURE_dbus=OFF -DFEATURE_opengl=OFF -DFEATURE_xml=OFF >"$work/configure.log" 2>&1) ||
  { echo "mingw qt: configure failed:" >&2; tail -n 50 "$work/configure.log" >&2; exit 1; }
step "configured"
cmake --build build -j "$(nproc)" >"$work/build.log" 2>&1 ||
  { echo "mingw qt: build failed:" >&2; tail -n 50 "$work/build.log" >&2; exit 1; }
step "built"
DESTDIR="$stage" cmake --install build >/dev/null
step "installed"
