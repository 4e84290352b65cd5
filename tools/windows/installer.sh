#!/usr/bin/env bash
# Makes the Windows installer for one user (NSIS) from a cross-build with Qt for
# Windows (the mingw-gui preset): the files stage-files.sh gathers, then
# packaging/windows/velmaro.nsi. Writes
# OUT_DIR/velmaro-VERSION-setup.exe and, beside it, the list of the files it installs
# (velmaro-VERSION-setup.files).
#   tools/windows/installer.sh BUILD_DIR OUT_DIR [VERSION]
# VERSION is the package's, by default the first of debian/changelog.
set -euo pipefail
source=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
out=$(mkdir -p "$2" && cd "$2" && pwd)
version=${3:-$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version)}
label="windows installer"
source "$source/tools/lib/common.sh"
make_scratch

stage=$work/stage
"$source/tools/windows/stage-files.sh" "$build" "$stage"

# The File commands, and the removal of exactly those files and their folders.
(cd "$stage" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) >"$out/velmaro-$version-setup.files"
{
  previous=
  while IFS= read -r file; do
    folder=$(dirname "$file")
    if [[ "$folder" != "$previous" ]]; then
      [[ "$folder" == . ]] && echo 'SetOutPath "$INSTDIR"' || echo "SetOutPath \"\$INSTDIR\\${folder//\//\\}\""
      previous=$folder
    fi
    echo "File \"$stage/$file\""
  done <"$out/velmaro-$version-setup.files"
  echo 'SetOutPath "$INSTDIR"'
} >"$work/files.nsh"
{
  while IFS= read -r file; do echo "Delete \"\$INSTDIR\\${file//\//\\}\""; done \
    <"$out/velmaro-$version-setup.files"
  (cd "$stage" && find . -mindepth 1 -type d | sed 's|^\./||' | LC_ALL=C sort -r) |
    while IFS= read -r folder; do echo "RMDir \"\$INSTDIR\\${folder//\//\\}\""; done
} >"$work/removals.nsh"

# 2.0-1 is 2.0.0.1 in the four numbers of a Windows version resource, 2.0 is 2.0.0.0.
upstream=${version%-*} release=0
[[ "$version" == *-* ]] && release=${version##*-}
IFS=. read -r major minor patch _ <<<"$upstream"
file_version="${major:-0}.${minor:-0}.${patch:-0}.${release//[^0-9]/}"
installer=$out/velmaro-$version-setup.exe
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DFILE_VERSION="$file_version" \
  -DICON="$source/assets/icon/velmaro.ico" -DLICENSE="$stage/LICENSE.txt" \
  -DFILES="$work/files.nsh" -DREMOVALS="$work/removals.nsh" -DOUTFILE="$installer" \
  "$source/packaging/windows/velmaro.nsi" >"$work/makensis.log" 2>&1 ||
  { cat "$work/makensis.log" >&2; fail "makensis failed"; }
echo "$installer: $(du -k "$installer" | cut -f1) KiB, $(wc -l <"$out/velmaro-$version-setup.files") files"
