#!/usr/bin/env bash
# The program behind a proxy that wants a login, end to end, in a network namespace
# of its own (and a process namespace, so that every service it starts ends with
# it): a stand-in HTTPS provider on 127.0.0.2 answers only connections from
# 127.0.0.3, the address tinyproxy on 127.0.0.1 goes out from, so only the proxy
# reaches it. Then tests/ui/proxy_chain_test.cpp runs the program.
#   tests/system/proxy_chain_test.sh BIN_DIR SOURCE_DIR
# Exits with 77 (skipped) where no namespace can be made.
set -euo pipefail
bin=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
label="proxy chain test"

if [[ "${VELMARO_IN_NAMESPACE:-}" != 1 ]]; then
  namespaces=(--net --pid --fork --mount-proc)
  [[ $(id -u) -eq 0 ]] || namespaces+=(--map-root-user)
  unshare "${namespaces[@]}" true 2>/dev/null || { echo "$label: no namespaces here, skipped"; exit 77; }
  exec env VELMARO_IN_NAMESPACE=1 unshare "${namespaces[@]}" "$0" "$@"
fi

source "$source_dir/tools/lib/common.sh"
make_scratch
ip link set lo up

source "$source_dir/tests/system/standin_provider.sh"
start_standin_provider 127.0.0.3

proxy_port=3128
printf 'Port %s\nListen 127.0.0.1\nBind 127.0.0.3\nTimeout 30\nMaxClients 10\nBasicAuth alice s3cret\nLogLevel Error\n' \
  "$proxy_port" >"$work/tinyproxy.conf"
tinyproxy -d -c "$work/tinyproxy.conf" >"$work/proxy.log" 2>&1 &
pids+=($!)
wait_for 10 bash -c "exec 3<>/dev/tcp/127.0.0.1/$proxy_port" 2>/dev/null || fail "tinyproxy did not start"

VELMARO_CHAIN_PROXY_PORT=$proxy_port VELMARO_CHAIN_PROVIDER="https://127.0.0.2:$provider_port" \
  VELMARO_CHAIN_CERTIFICATE="$work/provider.pem" VELMARO_CHAIN_COUNTS="$work/counts" \
  QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 "$bin/velmaro_proxy_chain_tests"
