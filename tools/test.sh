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
  tools/ensure-packages.sh tools/debian-packages-format.txt
  exec tools/check-format.sh
fi
if [[ "$preset" == mingw ]]; then
  tools/ensure-packages.sh tools/debian-packages-windows.txt
elif [[ "$preset" == mingw-gui ]]; then
  tools/ensure-packages.sh tools/debian-packages-windows.txt
  tools/ensure-packages.sh tools/debian-packages-windows-gui.txt
  tools/mingw-qt.sh build/mingw-qt/prefix
elif [[ "$preset" == fuzz ]]; then
  tools/ensure-packages.sh
  tools/ensure-packages.sh tools/debian-packages-fuzz.txt
else
  tools/ensure-packages.sh
  # The dev suite also builds and checks the Debian packages.
  [[ "$preset" == dev ]] && tools/ensure-packages.sh tools/debian-packages-package.txt
fi
cmake --preset "$preset"
cmake --build --preset "$preset" -j "$(nproc)"
if [[ "$preset" == fuzz ]]; then
  exec tools/fuzz.sh "${VELMARO_FUZZ_SECONDS:-20}"
fi
ctest --preset "$preset" -j "$(nproc)"
