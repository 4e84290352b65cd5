#!/usr/bin/env bash
# The service behind a proxy that wants Kerberos (Negotiate), as a Windows domain's
# does, with the user's own ticket and no login set: in namespaces of its own (net,
# pid, mount) a private MIT Kerberos realm (a KDC on 127.0.0.1, principals for the
# user and for the proxy's HTTP service, a keytab for squid), squid with
# negotiate_kerberos_auth reached as proxy.velmaro.test (a hosts file of the test's
# own), and a stand-in HTTPS provider on 127.0.0.2 that answers only squid's
# outgoing address 127.0.0.3:
# - with alice's ticket the service's call goes through, and squid names alice;
# - without a ticket the proxy refuses, the log says so with the scheme, and the
#   provider is not reached.
#   tests/system/negotiate_proxy_test.sh BIN_DIR SOURCE_DIR
# As root only (squid changes to its own user, which a user namespace cannot map);
# exits with 77 (skipped) otherwise or where no namespace can be made.
set -euo pipefail
bin=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
label="negotiate proxy test"

if [[ "${VELMARO_IN_NAMESPACE:-}" != 1 ]]; then
  [[ $(id -u) -eq 0 ]] || { echo "$label: needs root, skipped"; exit 77; }
  namespaces=(--net --pid --mount --fork --mount-proc)
  unshare "${namespaces[@]}" true 2>/dev/null || { echo "$label: no namespaces here, skipped"; exit 77; }
  exec env VELMARO_IN_NAMESPACE=1 unshare "${namespaces[@]}" "$0" "$@"
fi

source "$source_dir/tools/lib/common.sh"
make_scratch
chmod 0755 "$work"
ip link set lo up
fail_details() { tail -n 20 "$work"/*.log "$work"/squid/*.log 2>/dev/null; }

# The proxy's name, as this test's own hosts file gives it.
printf '127.0.0.1 localhost\n127.0.0.1 proxy.velmaro.test\n' >"$work/hosts"
mount --bind "$work/hosts" /etc/hosts

# The realm, in files of the test's own.
realm=VELMARO.TEST
kdc_port=8088
mkdir -m 0755 "$work/krb5"
cat >"$work/krb5/krb5.conf" <<CONF
[libdefaults]
  default_realm = $realm
  dns_lookup_kdc = false
  dns_lookup_realm = false
  rdns = false
  dns_canonicalize_hostname = false
[realms]
  $realm = {
    kdc = 127.0.0.1:$kdc_port
  }
[domain_realm]
  .velmaro.test = $realm
  velmaro.test = $realm
CONF
cat >"$work/krb5/kdc.conf" <<CONF
[kdcdefaults]
  kdc_listen = 127.0.0.1:$kdc_port
  kdc_tcp_listen = 127.0.0.1:$kdc_port
[realms]
  $realm = {
    database_name = $work/krb5/principal
    key_stash_file = $work/krb5/stash
    acl_file = $work/krb5/kadm5.acl
    kdc_listen = 127.0.0.1:$kdc_port
    kdc_tcp_listen = 127.0.0.1:$kdc_port
  }
CONF
: >"$work/krb5/kadm5.acl"
export KRB5_CONFIG="$work/krb5/krb5.conf" KRB5_KDC_PROFILE="$work/krb5/kdc.conf"
export KRB5CCNAME="FILE:$work/krb5/alice.ccache"
kdb5_util -r "$realm" create -s -P master-of-the-test >"$work/kdb.log" 2>&1 || fail "no realm"
kadmin.local -r "$realm" -q "addprinc -pw alices-password alice" >>"$work/kdb.log" 2>&1
kadmin.local -r "$realm" -q "addprinc -randkey HTTP/proxy.velmaro.test" >>"$work/kdb.log" 2>&1
kadmin.local -r "$realm" -q "ktadd -k $work/krb5/squid.keytab HTTP/proxy.velmaro.test" \
  >>"$work/kdb.log" 2>&1 || fail "no keytab"
chmod 0644 "$work/krb5/squid.keytab"
krb5kdc -n -P "$work/krb5/kdc.pid" >"$work/kdc.log" 2>&1 &
pids+=($!)
wait_for 10 bash -c "exec 3<>/dev/tcp/127.0.0.1/$kdc_port" 2>/dev/null || fail "the KDC did not start"

# The provider, reached only from squid's outgoing address.
source "$source_dir/tests/system/standin_provider.sh"
start_standin_provider 127.0.0.3

# squid, which runs its helper with this environment: the realm's files.
proxy_port=3128
mkdir -m 0777 "$work/squid"
source "$source_dir/tests/system/squid_settings.sh"
{ echo "http_port 127.0.0.1:$proxy_port"; squid_common_settings "$work/squid"; } >"$work/squid/squid.conf"
cat >>"$work/squid/squid.conf" <<CONF
tcp_outgoing_address 127.0.0.3
visible_hostname proxy.velmaro.test
auth_param negotiate program /usr/lib/squid/negotiate_kerberos_auth -k $work/krb5/squid.keytab -s HTTP/proxy.velmaro.test@$realm
auth_param negotiate children 2 startup=1
acl authed proxy_auth REQUIRED
http_access allow authed
http_access deny all
CONF
KRB5_KTNAME="$work/krb5/squid.keytab" /usr/sbin/squid -N -f "$work/squid/squid.conf" \
  >"$work/squid.log" 2>&1 &
pids+=($!)
wait_for 20 bash -c "exec 3<>/dev/tcp/127.0.0.1/$proxy_port" 2>/dev/null || fail "squid did not start"

# The service, with an operator's proxy and no login: the user's ticket is its login.
"$bin/velmaro-forecast-service" --port 0 --stations "$source_dir/assets/stations.csv" \
  --cache-dir "$work/kept" --provider open-meteo --upstream "https://127.0.0.2:$provider_port" --ca-file "$work/provider.pem" \
  --proxy "http://proxy.velmaro.test:$proxy_port" >"$work/service.log" 2>&1 &
pids+=($!)
wait_for 10 grep -q "listening on" "$work/service.log" || fail "the service did not start"
service=$(sed -n 's/^listening on \(http:[^ ]*\) .*/\1/p' "$work/service.log")
status() { curl -s -o "$work/answer" -w '%{http_code}' --noproxy '*' "$service/rppr.php?s=$1"; }

echo alices-password | kinit alice >"$work/kinit.log" 2>&1 || fail "kinit failed: $(cat "$work/kinit.log")"
[[ "$(status 27612)" == 200 && -s "$work/answer" ]] || fail "no forecast through the Kerberos proxy"
grep -q "Proxy-Authorization: Negotiate " "$work/squid/access.log" || fail "squid was offered no Negotiate"
grep -q " 200 alice@$realm " "$work/squid/access.log" || fail "squid did not name alice"
! grep -q "Proxy-Authorization: Basic" "$work/squid/access.log" || fail "a Basic login went to the proxy"
grep -q "served 1 refused 0" "$work/counts" || fail "the provider counted $(cat "$work/counts")"
echo "with alice's ticket: the forecast came through the proxy, which named alice@$realm"

kdestroy >/dev/null 2>&1
[[ "$(status 26063)" == 503 ]] || fail "without a ticket the proxy let the call through"
grep -q "station=26063 .*(the proxy refused the login in Negotiate)" "$work/service.log" \
  || fail "the log does not say that the proxy refused: $(tail -n 1 "$work/service.log")"
grep -q "served 1 refused 0" "$work/counts" || fail "the provider was reached without a ticket"
echo "without a ticket: refused, and the log names Negotiate"
