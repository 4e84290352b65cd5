#!/usr/bin/env bash
# The forecast service against nginx serving the same bytes as a static file, in one
# run, with Debian's wrk: the cached payload to 50 kept-alive connections for
# DURATION seconds each (10 by default); requests per second, p50, p99 and the ratio.
# Then the p99 of one ordinary client while another client holds 200 idle connections
# and a third 8 that send one header byte every 3 s.
# Everything runs on 127.0.0.1 (the idle and slow clients from 127.0.0.3 and .4).
#   bench/run-service-wrk.sh [DURATION]
set -euo pipefail
cd "$(dirname "$0")/.."
duration=${1:-10}
for tool in wrk nginx; do
  command -v "$tool" >/dev/null || { echo "needs $tool (Debian: wrk, nginx-light)" >&2; exit 1; }
done
source bench/local-service.sh
build_and_start_service 2>/dev/null
work=$(mktemp -d)
nginx_pid=
cleanup() {
  [[ -n "$nginx_pid" ]] && kill "$nginx_pid" 2>/dev/null
  [[ -n "${holder:-}" ]] && kill "$holder" 2>/dev/null
  kill "$service_pid" 2>/dev/null
  rm -rf "$work" "$service_log"
}
trap cleanup EXIT

target=/rppr.php?s=27612
curl -s "$base$target" >"$work/payload"
mkdir -p "$work/www"
cp "$work/payload" "$work/www/payload"
# Started as root, nginx's workers run as another user, who must read the file.
chmod a+rX "$work" "$work/www" "$work/www/payload"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
cat >"$work/nginx.conf" <<CONF
worker_processes auto;
daemon off;
pid $work/nginx.pid;
error_log $work/nginx-error.log;
events { worker_connections 1024; }
http {
  access_log off;
  keepalive_requests 1000000;
  types { text/plain txt; }
  default_type text/plain;
  client_body_temp_path $work/tmp; proxy_temp_path $work/tmp; fastcgi_temp_path $work/tmp;
  uwsgi_temp_path $work/tmp; scgi_temp_path $work/tmp;
  server { listen 127.0.0.1:$port; root $work/www; location / { try_files /payload =404; } }
}
CONF
mkdir -p "$work/tmp"
nginx -c "$work/nginx.conf" -p "$work" &
nginx_pid=$!
for _ in $(seq 50); do curl -sf "http://127.0.0.1:$port/" >/dev/null && break; sleep 0.1; done
cmp -s "$work/payload" <(curl -s "http://127.0.0.1:$port$target") ||
  { echo "nginx serves other bytes:" >&2; cat "$work/nginx-error.log" >&2; exit 1; }

# "Requests/sec", p50 and p99 (in ms) of one wrk run.
measure() {
  wrk --latency -t "$(( $2 < 2 ? $2 : 2 ))" -c "$2" -d "${duration}s" "$1" | awk '
    /Requests\/sec/ { rps = $2 }
    function ms(v) { if (v ~ /us$/) return v / 1000; if (v ~ /ms$/) return v + 0; if (v ~ /s$/) return v * 1000; return v }
    $1 == "50%" { p50 = ms($2) } $1 == "99%" { p99 = ms($2) }
    END { printf "%.0f %.3f %.3f\n", rps, p50, p99 }'
}
read -r service_rps service_p50 service_p99 < <(measure "$base$target" 50)
read -r nginx_rps nginx_p50 nginx_p99 < <(measure "http://127.0.0.1:$port$target" 50)
printf '50 kept-alive connections, %s s each, the cached payload (%s bytes):\n' "$duration" "$(wc -c <"$work/payload")"
printf '  %-26s %9s req/s  p50 %7s ms  p99 %7s ms\n' velmaro-forecast-service "$service_rps" "$service_p50" "$service_p99"
printf '  %-26s %9s req/s  p50 %7s ms  p99 %7s ms\n' "nginx (static file)" "$nginx_rps" "$nginx_p50" "$nginx_p99"
awk -v a="$service_rps" -v b="$nginx_rps" 'BEGIN { printf "  ratio (service / nginx): %.2f\n", a / b }'

# 200 idle connections from 127.0.0.3 and 8 slow ones from 127.0.0.4, held while
# one ordinary client measures.
service_port=${base##*:}
python3 - "$service_port" "$((duration + 5))" <<'PY' &
import socket, sys, time
port, seconds = int(sys.argv[1]), float(sys.argv[2])
def connect(source):
    s = socket.socket()
    s.bind((source, 0))
    s.connect(("127.0.0.1", port))
    return s
idle = []
for _ in range(200):
    try: idle.append(connect("127.0.0.3"))
    except OSError: pass
slow = [connect("127.0.0.4") for _ in range(8)]
request = b"GET /rppr.php?s=27612 HTTP/1.1\r\nHost: x\r\n" + b"X-Slow: " + b"y" * 100
end, at = time.time() + seconds, 0
while time.time() < end and at < len(request):
    for s in slow:
        try: s.send(request[at:at + 1])
        except OSError: pass
    at += 1
    time.sleep(3)
PY
holder=$!
sleep 2
read -r busy_rps busy_p50 busy_p99 < <(measure "$base$target" 1)
printf 'one client while 200 idle and 8 slow connections are open: p50 %s ms, p99 %s ms (%s req/s)\n' \
  "$busy_p50" "$busy_p99" "$busy_rps"
