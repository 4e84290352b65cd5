#!/usr/bin/env bash
# Builds the Debian packages velmaro and velmaro-forecast-service and their -dbgsym
# packages with dpkg-buildpackage from the source package in debian/, into
# build/package/; or, with "windows", the Windows packages from the mingw-gui
# cross-build: the user's installer and the MSI for all users of a machine.
#   tools/package.sh [windows]
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ "${1:-}" == windows ]]; then
  tools/lib/ensure-packages.sh tools/packages/windows.txt
  tools/lib/ensure-packages.sh tools/packages/windows-gui.txt
  tools/windows/mingw-qt.sh build/mingw-qt/prefix
  tools/windows/mingw-dependencies.sh build/mingw-gui/mingw-deps/prefix
  cmake --preset mingw-gui >/dev/null
  cmake --build --preset mingw-gui -j "$(nproc)" --target velmaro velmaro-forecast-service
  tools/windows/installer.sh build/mingw-gui build/package
  exec tools/windows/machine-package.sh build/mingw-gui build/package
fi
tools/lib/ensure-packages.sh
tools/lib/ensure-packages.sh tools/packages/package.txt
# What debian/control asks for is among the lists above; this says so if not.
dpkg-checkbuilddeps
# The program's libcurl of HTTP alone, which the package then carries (README.Debian).
export VELMARO_PROGRAM_CURL=$(tools/lib/http-only-curl.sh)
# dpkg-buildpackage writes beside the source folder: it builds a copy of the
# tracked files (or of the tree without its builds), so the checkout stays clean.
work=build/debian
rm -rf "$work" build/package
mkdir -p build/package
tools/lib/copy-source.sh . "$work/velmaro"
(cd "$work/velmaro" && dpkg-buildpackage -us -uc -b -j"$(nproc)" >../build.log 2>&1) || {
  tail -n 40 "$work/build.log" >&2
  exit 1
}
mv "$work"/*.deb build/package/
for deb in build/package/*.deb; do
  echo "$deb: $(du -k "$deb" | cut -f1) KiB"
  dpkg-deb --field "$deb" Depends | sed 's/^/  Depends: /'
done
