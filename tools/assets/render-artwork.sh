#!/usr/bin/env bash
# Regenerates the vector artwork and renders the raster files under assets/.
set -euo pipefail
cd "$(dirname "$0")/../.."
tools/assets/make_artwork.py assets
cmake --preset dev >/dev/null
cmake --build --preset dev --target velmaro-render-artwork >/dev/null
QT_QPA_PLATFORM=offscreen build/dev/bin/velmaro-render-artwork assets
