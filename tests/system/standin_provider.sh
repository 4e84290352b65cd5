# Sourced by the proxy tests, after tools/lib/common.sh and make_scratch: the
# stand-in HTTPS provider (standin_provider.py) on 127.0.0.2:8443 with a certificate
# of its own ($work/provider.pem, for the service's --ca-file; for 127.0.0.2 and
# provider.velmaro.test, the name a proxy's hosts file may give it), answering only
# connections from ALLOWED (the proxy's outgoing address) and counting them in
# $work/counts.
#   start_standin_provider ALLOWED
provider_port=8443
start_standin_provider() {
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.2 \
    -addext subjectAltName=IP:127.0.0.2,DNS:provider.velmaro.test -keyout "$work/provider.key" -out "$work/provider.pem" \
    2>/dev/null
  /usr/bin/python3 "$source_dir/tests/system/standin_provider.py" 127.0.0.2 "$provider_port" \
    "$work/provider.pem" "$work/provider.key" \
    "$source_dir/tests/data/open-meteo/moscow-7-days.json" "$work/counts" "$1" \
    >"$work/provider.log" 2>&1 &
  pids+=($!)
  wait_for 10 grep -q ready "$work/provider.log" || fail "the provider did not start: $(cat "$work/provider.log")"
}
