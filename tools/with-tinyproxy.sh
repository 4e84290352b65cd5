#!/usr/bin/env bash
# Runs a command with a tinyproxy on 127.0.0.1 that wants Basic authentication
# (alice / s3cret), its port in VELMARO_TEST_PROXY_PORT; the proxy stops after.
#   tools/with-tinyproxy.sh COMMAND...
set -euo pipefail
work=$(mktemp -d)
trap 'kill "$proxy" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT
# A port nothing listens on, from the upper range.
while port=$((20000 + RANDOM % 30000)); (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; do :; done
printf 'Port %s\nListen 127.0.0.1\nTimeout 30\nMaxClients 10\nBasicAuth alice s3cret\nLogLevel Error\n' \
  "$port" >"$work/tinyproxy.conf"
tinyproxy -d -c "$work/tinyproxy.conf" &
proxy=$!
for _ in $(seq 100); do (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.05; done
VELMARO_TEST_PROXY_PORT=$port "$@"
