#!/usr/bin/env bash
# Builds the Debian packages velmaro and velmaro-forecast-service from a Release
# build for /usr, with Debian's hardening flags, into build/package/; or, with
# "windows", the Windows installer from the mingw-gui cross-build.
#   tools/package.sh [windows]
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ "${1:-}" == windows ]]; then
  tools/ensure-packages.sh tools/debian-packages-windows.txt
  tools/ensure-packages.sh tools/debian-packages-windows-gui.txt
  tools/mingw-qt.sh build/mingw-qt/prefix
  cmake --preset mingw-gui >/dev/null
  cmake --build --preset mingw-gui -j "$(nproc)" --target velmaro velmaro-forecast-service
  exec tools/windows-installer.sh build/mingw-gui build/package
fi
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
