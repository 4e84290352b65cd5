#!/usr/bin/env bash
# Gathers what a Windows package installs from a cross-build with Qt for Windows (the
# mingw-gui preset) into STAGE_DIR: the installed files of the build, the DLLs and Qt
# plugins the executables load, the licences, stripped of debugging symbols. Both
# packages are made from it: the user's installer (installer.sh) and the package for
# all users of a machine (machine-package.sh).
#   tools/windows/stage-files.sh BUILD_DIR STAGE_DIR
set -euo pipefail
source=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
stage=$2
label="windows files"
source "$source/tools/lib/common.sh"
make_scratch
[[ ! -e "$stage" ]] || fail "$stage is there already"

qt=$(sed -n 's/^VELMARO_MINGW_QT:[A-Z]*=//p' "$build/CMakeCache.txt")
compiler=$(sed -n 's/^set(CMAKE_CXX_COMPILER "\(.*\)")$/\1/p' "$build"/CMakeFiles/*/CMakeCXXCompiler.cmake)
[[ -n "$qt" && -d "$qt/bin" && -x "$compiler" ]] ||
  fail "$build is not a build with Qt for Windows (the mingw-gui preset)"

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
