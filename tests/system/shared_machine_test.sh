#!/usr/bin/env bash
# Users of one machine at once, each with the program's refresh (tests/support/
# refresh_probe.cpp) and the own service it starts, as accounts made for the test and
# removed after it (as root only; skipped otherwise):
# - two users both get forecasts, each from a service of their own;
# - a third account's requests and slow connections to the second user's service are
#   closed unanswered, and the second user refreshes meanwhile;
# - the first user's service is killed and the second still refreshes, from the
#   same service as before;
# - a third account listens on the first user's old address: the first user's
#   program sends it nothing and starts a service of its own elsewhere;
# - no service is started more often than that.
#   tests/system/shared_machine_test.sh BIN_DIR SOURCE_DIR
set -euo pipefail
bin=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
label="shared machine test"
[[ $(id -u) -eq 0 ]] || { echo "$label: needs root to make accounts, skipped"; exit 77; }
source "$source_dir/tools/lib/common.sh"
make_scratch
chmod 0755 "$work"

# One program folder for all, which none of them may write: each user's settings
# are then in their own config folder, as for an installed program.
mkdir "$work/program"
cp "$bin/refresh_probe" "$bin/velmaro-forecast-service" "$source_dir/assets/mclist.dat" \
  "$source_dir/assets/stations.csv" "$work/program/"
echo "provider = generated" >"$work/program/velmaro-forecast-service.conf"
chmod -R a+rX "$work/program"

users=()
for role in a b c; do
  user="velmaro-shared-$role-$$"
  useradd --no-create-home --home-dir "$work/home-$role" --shell /usr/sbin/nologin "$user"
  users+=("$user")
  at_exit "pkill -KILL -u '$user' || true; sleep 0.2; userdel '$user' || true"
  mkdir -m 0700 "$work/home-$role" "$work/runtime-$role"
  chown "$user:" "$work/home-$role" "$work/runtime-$role"
done
first=${users[0]} second=${users[1]} third=${users[2]}

# A command as one of the users, in a session of that user's own.
as() {
  local role=$1 user=$2
  shift 2
  setpriv --reuid="$user" --regid="$user" --init-groups \
    env -i PATH=/usr/bin:/bin HOME="$work/home-$role" XDG_RUNTIME_DIR="$work/runtime-$role" \
    ASAN_OPTIONS="${ASAN_OPTIONS:-}" "$@"
}
refresh() { as "$1" "$2" "$work/program/refresh_probe" >"$work/refresh-$1.out" 2>&1; }
record() { cat "$work/home-$1/.local/state/velmaro/machine-$(hostname)/service.port"; }
service_of() { pgrep -u "$1" -f "^$work/program/velmaro-forecast-service" || true; }
starts() { grep -c '^listening on' "$work/home-$1/.local/state/velmaro/forecast-service.log"; }
fail_details() { tail -n 20 "$work"/refresh-*.out "$work"/home-*/.local/state/velmaro/*.log 2>/dev/null; }

refresh a "$first" || fail "the first user got no forecast"
refresh b "$second" || fail "the second user got no forecast"
port_a=$(record a) port_b=$(record b)
[[ "$port_a" != "$port_b" ]] || fail "both users' services on port $port_a"
service_a=$(service_of "$first") service_b=$(service_of "$second")
[[ -n "$service_a" && -n "$service_b" ]] || fail "not both users' services run"
grep -q "week page: http://127.0.0.1:$port_b/forecasts" "$work/refresh-b.out" \
  || fail "the second user's week page is not on their service: $(cat "$work/refresh-b.out")"
echo "two users, two services: ports $port_a and $port_b"

# The third account finds the second user's port (ss lists it to anyone) and asks
# that service for a hundred stations, then holds more connections open than one
# address may: its connections are closed unanswered and unlogged, and the second
# user still refreshes meanwhile.
requests_b() { grep -c ' HTTP/1.1 ' "$work/home-b/.local/state/velmaro/forecast-service.log"; }
logged_before=$(requests_b)
answered=$(as c "$third" /usr/bin/python3 -c '
import socket, sys
answered = 0
for station in range(20000, 20100):
    try:
        with socket.create_connection(("127.0.0.1", int(sys.argv[1])), timeout=5) as s:
            s.sendall(b"GET /rppr.php?s=%d HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n" % station)
            answered += bool(s.recv(64))
    except OSError:
        pass
print(answered)
' "$port_b")
[[ "$answered" -eq 0 ]] || fail "the second user's service answered $answered of another account's requests"
[[ $(requests_b) -eq $logged_before ]] || fail "another account's requests reached the second user's log"
as c "$third" /usr/bin/python3 -c '
import socket, sys, time
held = []
for _ in range(80):
    try:
        s = socket.create_connection(("127.0.0.1", int(sys.argv[1])), timeout=5)
        s.sendall(b"GET /rppr.php?s=27612 HTTP/1.1\r\n")
        held.append(s)
    except OSError:
        pass
print("holding", flush=True)
for _ in range(20):
    for s in held:
        try:
            s.send(b"X")
        except OSError:
            pass
    time.sleep(0.5)
' "$port_b" >"$work/slow-clients.log" 2>&1 &
pids+=($!)
wait_for 10 grep -q holding "$work/slow-clients.log" || fail "the third account's slow clients did not start"
refresh b "$second" || fail "the second user got no forecast beside another account's slow connections"
[[ $(requests_b) -eq $((logged_before + 3)) ]] \
  || fail "the second user's log has $(( $(requests_b) - logged_before )) new requests, not the refresh's 3"
echo "another account's 100 requests and 80 slow connections got nothing; the second user refreshed"

kill -KILL "$service_a"
wait_for 10 bash -c "! kill -0 $service_a 2>/dev/null" || fail "the first user's service did not end"
refresh b "$second" || fail "the second user got no forecast after the first user's service ended"
[[ "$(service_of "$second")" == "$service_b" ]] || fail "the second user's service changed"
echo "the first user's service ended; the second user still refreshes from their own"

# The third account takes the first user's old address and keeps what it is sent.
as c "$third" /usr/bin/python3 -c '
import socket, sys, time
listener = socket.socket()
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
# The killed service lets go of the port once its last thread has ended.
for attempt in range(50):
    try:
        listener.bind(("127.0.0.1", int(sys.argv[1])))
        break
    except OSError:
        time.sleep(0.1)
listener.listen(8)
print("listening", flush=True)
while True:
    connection, _ = listener.accept()
    connection.settimeout(2)
    try:
        received = connection.recv(65536)
    except OSError:
        received = b""
    with open(sys.argv[2], "ab") as out:
        out.write(received)
    connection.close()
' "$port_a" "$work/home-c/received" >"$work/listener.log" 2>&1 &
pids+=($!)
wait_for 10 grep -q listening "$work/listener.log" || fail "the third account could not listen on $port_a"
refresh a "$first" || fail "the first user got no forecast with another's listener on their old port"
new_port_a=$(record a)
[[ "$new_port_a" != "$port_a" ]] || fail "the first user's service is recorded on the other's port"
grep -q "week page: http://127.0.0.1:$new_port_a/forecasts" "$work/refresh-a.out" \
  || fail "the first user's week page is not on their own service: $(cat "$work/refresh-a.out")"
received=$(stat -c %s "$work/home-c/received" 2>/dev/null || echo 0)
[[ "$received" -eq 0 ]] || fail "the third account's listener was sent $received bytes"
echo "another account's listener on $port_a got nothing; the first user's service came back on $new_port_a"

[[ $(starts a) -eq 2 && $(starts b) -eq 1 ]] \
  || fail "services started $(starts a) and $(starts b) times, not 2 and 1"
echo "services started 2 and 1 times"
