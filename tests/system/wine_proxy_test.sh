#!/usr/bin/env bash
# The Windows build of the forecast service under Wine, going out through squid that
# wants a Basic login: the stand-in HTTPS provider on 127.0.0.2 answers only squid's
# outgoing address, 127.0.0.3, so only the proxy reaches it. With the right password
# the forecast comes through; with a wrong one the provider is never reached and the
# log says the proxy refused the login in Basic. Squid's log shows the login, never
# the password.
#   tests/system/wine_proxy_test.sh SERVICE.exe SOURCE_DIR
set -euo pipefail
service=$1
source_dir=$(cd "$2" && pwd)
label="service under Wine behind a proxy"
source "$source_dir/tools/lib/common.sh"
make_scratch
chmod 0755 "$work"
source "$source_dir/tests/system/standin_provider.sh"
wine() { "$source_dir/tools/windows/wine-run.sh" "$@"; }
windows_path() { wine winepath -w "$1" 2>/dev/null | tr -d '\r'; }
fail_details() { tail -n 20 "$work"/service-*.log "$work/squid/cache.log" 2>/dev/null; }

start_standin_provider 127.0.0.3

# Squid with Basic logins checked against a password file, going out from 127.0.0.3.
mkdir -m 0777 "$work/squid"
# The provider by name: Windows' TLS matches a certificate's names, not its addresses.
echo "127.0.0.2 provider.velmaro.test" >"$work/squid/hosts"
printf 'alice:%s\n' "$(openssl passwd -apr1 s3cret)" >"$work/squid/basic.pw"
chmod 0644 "$work/squid/basic.pw"
squid_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
source "$source_dir/tests/system/squid_settings.sh"
{ echo "http_port 127.0.0.1:$squid_port"; squid_common_settings "$work/squid"; } >"$work/squid/squid.conf"
cat >>"$work/squid/squid.conf" <<EOF
visible_hostname velmaro-test
tcp_outgoing_address 127.0.0.3
hosts_file $work/squid/hosts
auth_param basic program /usr/lib/squid/basic_ncsa_auth $work/squid/basic.pw
auth_param basic children 2 startup=1
auth_param basic realm velmaro
acl authed proxy_auth REQUIRED
acl provider_port port $provider_port
acl CONNECT method CONNECT
http_access deny CONNECT !provider_port
http_access allow authed
http_access deny all
EOF
/usr/sbin/squid -N -f "$work/squid/squid.conf" >"$work/squid/run.log" 2>&1 &
pids+=($!)
wait_for 30 bash -c "exec 3<>/dev/tcp/127.0.0.1/$squid_port" 2>/dev/null || fail "squid did not start: $(cat "$work/squid/run.log")"

cp "$service" "$source_dir/assets/stations.csv" "$work/"
cp "$source_dir/assets/mclist.dat" "$work/"
# Runs the service with the password PASSWORD; sets base to its address.
start_service() {
  local name=$1 password=$2
  printf '%s' "$password" >"$work/$name.pw"
  chmod 0600 "$work/$name.pw"
  (cd "$work" && wine "./$(basename "$service")" --port 0 --provider open-meteo \
    --provider open-meteo --upstream https://provider.velmaro.test:$provider_port --ca-file "$(windows_path "$work/provider.pem")" \
    --proxy "http://alice@127.0.0.1:$squid_port" --proxy-password-file "$(windows_path "$work/$name.pw")" \
    --city-list mclist.dat --stations stations.csv --cache-dir "kept-$name") >"$work/service-$name.log" 2>&1 &
  pids+=($!)
  wait_for 60 grep -qs listening "$work/service-$name.log" || fail "the $name service did not start"
  base=$(sed -n 's/^listening on \([^ ]*\).*/\1/p' "$work/service-$name.log" | head -n 1)
}
provider_calls() { sed -n 's/^served \([0-9]*\).*/\1/p' "$work/counts" 2>/dev/null | grep . || echo 0; }

start_service right s3cret
payload=$(curl -s --max-time 60 "$base/rppr.php?s=27612" | base64 -d 2>/dev/null | cut -d';' -f1-9)
[[ "$payload" == *';'* ]] || fail "no forecast through the proxy: $payload"
calls=$(provider_calls)
((calls >= 1)) || fail "the provider was not reached"
echo "$label: Basic, the right password: the forecast came through squid ($payload)"

start_service wrong not-the-password
curl -s --max-time 60 "$base/rppr.php?s=26063" >/dev/null || true
[[ "$(provider_calls)" == "$calls" ]] || fail "the provider was reached with a wrong password"
grep -q 'the proxy refused the login in Basic' "$work/service-wrong.log" ||
  fail "the refusal is not logged: $(tail -n 3 "$work/service-wrong.log")"
echo "$label: Basic, a wrong password: refused, and logged so"

grep -q 'alice' "$work/squid/access.log" || fail "squid saw no login: $(cat "$work/squid/access.log")"
! grep -rq 's3cret\|not-the-password' "$work"/service-*.log "$work/squid/access.log" ||
  fail "a password reached a log"
echo "$label: squid's log shows the login alice, no log a password"
