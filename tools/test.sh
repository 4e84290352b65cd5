#!/usr/bin/env bash
# Installs what the build needs, builds with a CMake preset and runs every test.
#   tools/test.sh          the dev preset, with the newcomer's run and the Debian packages
#   tools/test.sh asan     AddressSanitizer and UndefinedBehaviorSanitizer
#   tools/test.sh ci       the same with every compiler warning an error
#   tools/test.sh format   every C++ file checked against .clang-format
#   tools/test.sh mingw    the core cross-built for Windows, its tests run under Wine
#   tools/test.sh mingw-gui  the same with the windows, their tests and the installer, on Qt
#                          for Windows built from Debian's source once per machine (37 minutes)
#   tools/test.sh fuzz     every fuzz target for 20 s (VELMARO_FUZZ_SECONDS to change it)
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-dev}
if [[ "$preset" == format ]]; then
  tools/lib/ensure-packages.sh tools/packages/format.txt
  exec tools/check/format.sh
fi
if [[ "$preset" == mingw ]]; then
  tools/lib/ensure-packages.sh tools/packages/windows.txt
elif [[ "$preset" == mingw-gui ]]; then
  tools/lib/ensure-packages.sh tools/packages/windows.txt
  tools/lib/ensure-packages.sh tools/packages/windows-gui.txt
  tools/windows/mingw-qt.sh build/mingw-qt/prefix
elif [[ "$preset" == fuzz ]]; then
  tools/lib/ensure-packages.sh
  tools/lib/ensure-packages.sh tools/packages/fuzz.txt
else
  tools/lib/ensure-packages.sh
  # The dev suite also builds and checks the Debian packages.
  [[ "$preset" == dev ]] && tools/lib/ensure-packages.sh tools/packages/package.txt
fi
# The Windows network libraries are built before CMake configures, into the folder
# the presets name by default.
if [[ "$preset" == mingw* ]]; then
  tools/windows/mingw-dependencies.sh "build/$preset/mingw-deps/prefix"
fi
if [[ "$preset" == mingw* ]]; then
  cmake --preset "$preset"
else
  tools/lib/configure.sh "$preset"
fi
cmake --build --preset "$preset" -j "$(nproc)"
if [[ "$preset" == fuzz ]]; then
  exec tools/testing/fuzz.sh "${VELMARO_FUZZ_SECONDS:-20}"
fi
ctest --preset "$preset" -j "$(nproc)"
