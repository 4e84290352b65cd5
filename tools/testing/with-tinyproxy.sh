#!/usr/bin/env bash
# Runs a command with a tinyproxy on 127.0.0.1 that wants Basic authentication
# (alice / s3cret), its port in VELMARO_TEST_PROXY_PORT; the proxy stops after.
#   tools/testing/with-tinyproxy.sh COMMAND...
set -euo pipefail
source "$(dirname "$0")/../lib/common.sh"
make_scratch
# A port nothing listens on, from the upper range.
while port=$((20000 + RANDOM % 30000)); (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; do :; done
printf 'Port %s\nListen 127.0.0.1\nTimeout 30\nMaxClients 10\nBasicAuth alice s3cret\nLogLevel Error\n' \
  "$port" >"$work/tinyproxy.conf"
tinyproxy -d -c "$work/tinyproxy.conf" &
pids+=($!)
wait_for 5 bash -c "exec 3<>/dev/tcp/127.0.0.1/$port" 2>/dev/null || true
VELMARO_TEST_PROXY_PORT=$port "$@"
