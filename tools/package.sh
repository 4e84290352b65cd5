#!/usr/bin/env bash
# Builds the Debian packages velmaro and velmaro-forecast-service from a Release
# build for /usr, with Debian's hardening flags, into build/package/.
#   tools/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."
tools/ensure-packages.sh
tools/ensure-packages.sh tools/debian-packages-package.txt
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B build/package -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DVELMARO_BUILD_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build build/package -j "$(nproc)"
(cd build/package && cpack -G DEB >/dev/null)
for deb in build/package/*.deb; do
  echo "$deb: $(du -k "$deb" | cut -f1) KiB"
  dpkg-deb --field "$deb" Depends | sed 's/^/  Depends: /'
done
