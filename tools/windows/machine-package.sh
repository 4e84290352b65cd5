#!/usr/bin/env bash
# Makes the Windows package for all users of a machine (an MSI) from a cross-build
# with Qt for Windows (the mingw-gui preset): the files stage-files.sh gathers, built
# with wixl from packaging/windows/velmaro-machine.wxs, then msibuild adds
# packaging/windows/velmaro-machine.sql. Writes OUT_DIR/velmaro-VERSION.msi and, beside
# it, the list of the files it installs (velmaro-VERSION.files).
#   tools/windows/machine-package.sh BUILD_DIR OUT_DIR [VERSION]
# VERSION is the package's, by default the first of debian/changelog.
set -euo pipefail
source=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
out=$(mkdir -p "$2" && cd "$2" && pwd)
version=${3:-$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version)}
label="windows package for all users"
source "$source/tools/lib/common.sh"
make_scratch

stage=$work/stage
"$source/tools/windows/stage-files.sh" "$build" "$stage"
(cd "$stage" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) >"$out/velmaro-$version.files"
find "$stage" -type f | LC_ALL=C sort |
  wixl-heat --prefix "$stage/" --directory-ref INSTALLDIR --component-group Files \
    --var var.Stage --win64 >"$work/files.wxs"

# An MSI's version has three numbers and upgrades only when one of them grows:
# 2.0-2 is 2.0.2, 2.0.1-3 is 2.0.1003.
upstream=${version%-*} release=0
[[ "$version" == *-* ]] && release=${version##*-}
IFS=. read -r major minor patch _ <<<"$upstream"
release=${release//[^0-9]/}
msi_version="${major:-0}.${minor:-0}.$((${patch:-0} * 1000 + ${release:-0}))"

package=$out/velmaro-$version.msi
rm -f "$package"
# wixl takes the files it packs by paths relative to where it runs.
cp "$source/assets/icon/velmaro.ico" "$source/packaging/windows/velmaro-machine.wxs" "$work/"
(cd "$work" && wixl -a x64 -D Version="$msi_version" -D FileVersion="$version" -D Stage=stage \
  -D Win64=yes -D Icon=velmaro.ico -o "$package" velmaro-machine.wxs files.wxs) >"$work/wixl.log" 2>&1 ||
  { cat "$work/wixl.log" >&2; fail "wixl failed"; }
while IFS= read -r query; do
  [[ -z "$query" || "$query" == --* ]] && continue
  msibuild "$package" -q "$query" || fail "msibuild failed on: $query"
done <"$source/packaging/windows/velmaro-machine.sql"
echo "$package: $(du -k "$package" | cut -f1) KiB, $(wc -l <"$out/velmaro-$version.files") files"
