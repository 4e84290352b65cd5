#!/usr/bin/env bash
# A site's front (assets/site/velmaro-site.conf) under load, beside one service
# directly and nginx serving the same bytes as a static file (bench/site_wrk.py).
# Needs wrk and nginx-light.
#   bench/run-site-wrk.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
PATH="$PATH:/usr/sbin"  # where nginx is, outside an ordinary user's PATH
for tool in wrk nginx; do
  command -v "$tool" >/dev/null || { echo "needs $tool (Debian: wrk, nginx-light)" >&2; exit 1; }
done
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$(nproc)" --target velmaro-forecast-service refresh_probe >/dev/null
exec /usr/bin/python3 bench/site_wrk.py build/dev/bin "$PWD" "${1:-10}"
