#!/usr/bin/env bash
# Makes the Windows installer (NSIS) from a cross-build with Qt for Windows (the
# mingw-gui preset): the installed files of the build, the DLLs and Qt plugins the
# executables load, the licences; then packaging/windows/velmaro.nsi. Writes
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

qt=$(sed -n 's/^VELMARO_MINGW_QT:[A-Z]*=//p' "$build/CMakeCache.txt")
compiler=$(sed -n 's/^set(CMAKE_CXX_COMPILER "\(.*\)")$/\1/p' "$build"/CMakeFiles/*/CMakeCXXCompiler.cmake)
[[ -n "$qt" && -d "$qt/bin" && -x "$compiler" ]] ||
  fail "$build is not a build with Qt for Windows (the mingw-gui preset)"

stage=$work/stage
cmake --install "$build" --prefix "$work/install" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; fail "cmake --install failed"; }
mv "$work/install/bin" "$stage"
for plugin in platforms/qwindows.dll styles/qwindowsvistastyle.dll; do
  install -D -m 0644 "$qt/plugins/$plugin" "$stage/$plugin"
done
install -m 0644 "$source/LICENSE" "$stage/LICENSE.txt"
install -m 0644 "$source/THIRD-PARTY-NOTICES.md" "$stage/THIRD-PARTY-NOTICES.txt"
# Qt's DLLs are under the LGPL 3, which refers to the GPL 3; libmicrohttpd's under
# the LGPL 2.1.
for licence in LGPL-3 GPL-3 LGPL-2.1; do
  install -D -m 0644 "/usr/share/common-licenses/$licence" "$stage/licenses/$licence.txt"
done

# Every DLL the executables and plugins import that Qt, libmicrohttpd or the compiler
# provide; the rest are the system's own.
search=("$qt/bin" "$build/mingw-deps/prefix/bin")
for runtime in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
  search+=("$(dirname "$(readlink -f "$("$compiler" -print-file-name="$runtime")")")")
done
pending=()
while IFS= read -r binary; do pending+=("$binary"); done < <(find "$stage" -name '*.exe' -o -name '*.dll')
while ((${#pending[@]})); do
  binary=${pending[0]}
  pending=("${pending[@]:1}")
  while IFS= read -r dll; do
    [[ -e "$stage/$dll" ]] && continue
    for folder in "${search[@]}"; do
      if [[ -f "$folder/$dll" ]]; then
        install -m 0644 "$folder/$dll" "$stage/$dll"
        pending+=("$stage/$dll")
        break
      fi
    done
  done < <(x86_64-w64-mingw32-objdump -p "$binary" | sed -n 's/^\s*DLL Name: //p')
done

# What users run needs no debugging symbols.
find "$stage" \( -name '*.exe' -o -name '*.dll' \) -exec x86_64-w64-mingw32-strip --strip-unneeded {} +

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
