#!/usr/bin/python3
"""A site's front, as shipped: three forecast services on 127.0.0.2, 127.0.0.3 and
127.0.0.4 behind nginx on 127.0.0.1 with assets/site/velmaro-site.conf, in front of a
stand-in provider that counts its calls per station. Only the configuration's ports
(and nginx's listening address and its file paths, into a scratch folder) are
rewritten for the test.

    site_test.py BIN_DIR SOURCE_DIR

- the program, built for the front's address, gets its forecast through it;
- a request with a header block the services could not answer is refused by the
  front, and every copy goes on serving other clients;
- what the front forwards: the request it builds from the station alone, no body, no
  header of the client's (a proxy's login, hop-by-hop headers), no /metrics;
- one cache entry and one copy per station, whatever other parameters come with it;
- every station of mclist.dat asked through the front twice makes one provider call
  per station in all;
- a service killed with SIGKILL during a steady stream of requests: no client sees an
  error or an empty answer, and only its stations are asked of the provider again;
  when it comes back, its stations do too;
- the provider down: the stations the services hold are still served through the
  front, and the others get 503;
- every service down: the front answers 503 for what it holds no fresh answer for,
  and the program says it cannot connect.
Scenarios whose requests must reach the services run the front with its cache off.
"""

import collections
import http.client
import http.server
import os
import signal
import socket
import sys
import threading
import time

from site_harness import NGINX, SERVICES, Site
from system_checks import Failure, check, wait_for

NO_CONNECTION = "Невозможно соедениться с сервером. Проверьте настройки подключения."


def the_program_gets_its_forecast(site):
    result = site.refresh()
    check(result.returncode == 0, f"the program got no forecast through the front: {result.stdout}")
    check(f"week page: {site.front}/forecasts5000/27612" in result.stdout, result.stdout)


def one_call_per_station(site):
    """Without the front's cache, only the hashing to the service that has the station
    cached keeps the second round from a second provider call."""
    codes = sorted(site.places)
    for round_, ask in ((1, site.get), (2, site.reaching)):
        for code in codes:
            status, body = ask(f"/rppr.php?s={code}") if round_ == 1 else ask(code)
            check(status == 200 and body, f"round {round_}, station {code}: {status} {body[:40]!r}")
    expected = collections.Counter(site.places[code] for code in codes)
    calls = site.provider.calls
    wrong = [(place, calls[place], count) for place, count in expected.items()
             if calls[place] != count]
    check(not wrong, f"{len(wrong)} places not asked once per station, e.g. {wrong[:3]}")
    served = [site.stations_served_by(address) for address in SERVICES]
    check(all(served), f"a service had no station: {[len(s) for s in served]}")
    print(f"{len(codes)} stations asked twice: {sum(calls.values())} provider calls, "
          f"{[len(s) for s in served]} stations a service")


def raw_request(port, request):
    """The front's status line for raw request bytes; empty when it closes without one."""
    with socket.create_connection(("127.0.0.1", port), timeout=20) as connection:
        try:
            connection.sendall(request)
            return connection.recv(4096).split(b"\r\n")[0].decode(errors="replace")
        except OSError:
            return ""


def huge_header_block(size, target="/rppr.php?s=26063", body=b"x" * 100):
    """A header block of about `size` bytes in lines of 4 KB, and a short body: a service
    closed such a request without an answer at about 81 KB, and nginx counted that
    against the copy."""
    head = b"GET %s HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: %d\r\n" % (
        target.encode(), len(body))
    lines = []
    while len(head) + sum(map(len, lines)) + 2 < size:
        left = size - len(head) - sum(map(len, lines)) - 2
        lines.append(b"X-Filler-%d: %s\r\n" % (len(lines), b"f" * max(1, min(4000, left - 20))))
    return head + b"".join(lines) + b"\r\n" + body


def a_huge_request_takes_no_copy_down(site):
    """Header blocks about the size a service could not answer, then other clients'
    requests for stations of every copy, none in the front's cache: each must be
    answered."""
    codes = sorted(site.places)[200:260]
    answers = collections.Counter(raw_request(site.front_port, huge_header_block(size))
                                  for size in range(79_000, 84_000, 125))
    refused = {line for line in answers if line.split(" ")[1:2] in (["400"], ["413"], ["431"])}
    check(set(answers) == refused, f"the front answered huge requests with {dict(answers)}")
    status_line = ", ".join(sorted(refused))
    failed = [(code, status) for code in codes for status in [site.reaching(code)[0]]
              if status != 200]
    check(not failed, f"{len(failed)} of {len(codes)} requests failed after one huge request, "
          f"e.g. {failed[:3]}")
    print(f"{sum(answers.values())} huge requests: the front answered {status_line!r}, then "
          f"{len(codes)} other stations were served")


class Recorder(http.server.ThreadingHTTPServer):
    """Stands for every service: keeps what the front sends, answers a forecast."""
    daemon_threads = True

    def __init__(self):
        self.seen = []
        super().__init__(("127.0.0.1", 0), RecorderHandler)


class RecorderHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_GET(self):
        length = int(self.headers.get("Content-Length", 0))
        self.server.seen.append((self.path, dict(self.headers), self.rfile.read(length)))
        self.send_response(200)
        self.send_header("Content-Length", "2")
        self.send_header("Cache-Control", "max-age=600")
        self.end_headers()
        self.wfile.write(b"ok")

    def log_message(self, *arguments):
        pass


def the_front_forwards_only_its_own_request(site):
    recorder = Recorder()
    threading.Thread(target=recorder.serve_forever, daemon=True).start()
    site.stop_front()
    site.start_front("recorded-cache", upstream=f"127.0.0.1:{recorder.server_address[1]}")
    try:
        request = (b"GET /rppr.php?x=1&s=26063&s=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                   b"Proxy-Authorization: Basic YWxpY2U6czNjcmV0\r\n"
                   b"Proxy-Connection: keep-alive\r\nConnection: close, X-Hop\r\n"
                   b"X-Hop: along\r\nCookie: session=7\r\nContent-Length: 5\r\n\r\nhello")
        answer = raw_request(site.front_port, request)
        check(answer.startswith("HTTP/1.1 200"),
              f"the front answered the forecast request with {answer!r}")
        for target, status in (("/metrics", 404), ("/rppr.php/x", 404), ("/etc/passwd", 404)):
            answer = site.get(target)[0]
            check(answer == status, f"the front answered {target} with {answer}, not {status}")
        raw_request(site.front_port, huge_header_block(81_000))
        seen = [(path, sorted(name.lower() for name in headers), body)
                for path, headers, body in recorder.seen if path != "/health"]
        check(len(seen) == 1, f"the services were sent {len(seen)} requests, not one: {seen}")
        path, headers, body = seen[0]
        check(path == "/rppr.php?s=26063" and body == b"",
              f"the front sent {path!r} with a body of {len(body)} bytes")
        check(set(headers) <= {"host", "connection"}, f"the front forwarded headers {headers}")
    finally:
        recorder.shutdown()
        site.stop_front()
        site.start_front(cached=False)
    print("the front sends a service its own request for the station: no body, none of the "
          "client's headers, no /metrics")


def one_key_per_station(site):
    """With the front's cache: other parameters, their order and a second code never
    make a second entry, nor reach a service again; a code that is not digits is no
    station."""
    site.stop_front()
    site.start_front("keyed-cache")
    code = "26063"
    logged = lambda: sum(site.log(a).count(f"GET /rppr.php?s={code} ") for a in SERVICES)
    before = logged()
    for target in (f"/rppr.php?s={code}", f"/rppr.php?s={code}&x=1", f"/rppr.php?s={code}&x=2",
                   f"/rppr.php?x=3&s={code}", f"/rppr.php?s={code}&s=27612"):
        status, body = site.get(target)
        check(status == 200 and body, f"{target}: {status} {body[:40]!r}")
    check(logged() == before + 1, f"{logged() - before} requests for {code} reached the services")
    forecast = site.get(f"/rppr.php?s={code}")[1]
    status, body = site.get("/rppr.php?s=%32%36063")
    check(body != forecast and logged() == before + 1,
          f"a percent-encoded code was served as the station: {status} {body[:40]!r}")
    site.stop_front()
    site.start_front(cached=False)
    print("one cache entry and one service call per station, whatever else the query holds")


def a_killed_service_loses_nothing(site):
    """A steady stream of requests for stations on every service; one service is
    killed in the middle of it and started again after it."""
    victim = SERVICES[1]
    before = site.stations_served_by(victim)
    streamed = sorted(site.places)[:150]
    failures = []
    stop = threading.Event()

    def stream():
        while not stop.is_set():
            for code in streamed:
                status, body = site.reaching(code)
                if status != 200 or not body:
                    failures.append((code, status))
    calls_before = collections.Counter(site.provider.calls)
    workers = [threading.Thread(target=stream) for _ in range(4)]
    for worker in workers:
        worker.start()
    time.sleep(1)
    site.services[victim].send_signal(signal.SIGKILL)
    site.services[victim].wait()
    time.sleep(3)
    stop.set()
    for worker in workers:
        worker.join()
    check(not failures, f"{len(failures)} requests failed or came back empty, e.g. {failures[:3]}")
    moved = {site.places[code] for code in streamed if code in before}
    asked_again = {place for place, count in site.provider.calls.items()
                   if count > calls_before[place]}
    check(asked_again == moved,
          f"asked again: {len(asked_again)} places, the killed service had {len(moved)}; "
          f"others: {sorted(asked_again - moved)[:3]}")
    print(f"killed {victim} during the stream: no failures, its {len(moved)} streamed stations "
          "asked again, no other")

    site.start_service(victim)
    # The front tries a failed service again after fail_timeout (10 s).
    probe = sorted(code for code in streamed if code in before)[0]

    def back():
        site.reaching(probe)
        return f"GET /rppr.php?s={probe} " in site.log(victim).split("listening on")[-1]
    wait_for(f"station {probe} back on {victim}", 30, back)
    print(f"{victim} came back, and its stations to it")


def an_outage_of_the_provider(site):
    """The provider down: the forecasts the services hold are still served through the
    front, while stations none holds get 503. nginx must not take those 503s for
    failures of the copies and leave them all alone."""
    for address in SERVICES:  # with empty caches, the kept forecasts gone too
        site.services[address].terminate()
        site.services[address].wait()
        site.forget_kept(address)
        site.start_service(address)
    codes = sorted(site.places)
    held, fresh = codes[:40], codes[40:80]
    for code in held:
        check(site.reaching(code)[0] == 200, f"station {code} not served")
    site.provider.down = True
    failed = collections.Counter()
    until = time.monotonic() + 3
    while time.monotonic() < until:
        for code in held + fresh[:4]:
            status, body = site.reaching(code)
            if (status, bool(body) or code not in held) != ((200, True) if code in held
                                                            else (503, True)):
                failed[code, status] += 1
        fresh = fresh[4:] + fresh[:4]
    site.provider.down = False
    check(not failed, f"{sum(failed.values())} answers not as they should be while the provider "
          f"was down, e.g. {list(failed)[:3]}")
    print("the provider down: the services' forecasts still served through the front, "
          "other stations 503")


def every_service_down(site):
    """The front serves the answers it holds while they are fresh; it starts here
    with an empty cache, as after its own restart."""
    for address in SERVICES:
        site.services[address].send_signal(signal.SIGKILL)
        site.services[address].wait()
    site.stop_front()
    site.start_front("empty-cache")
    status, body = site.get("/rppr.php?s=26063")
    check(status == 503, f"the front answered {status} {body[:60]!r} with no service")
    # A browser shows the week page's failure as a page, where it downloaded a file
    # of application/octet-stream.
    connection = http.client.HTTPConnection("127.0.0.1", site.front_port, timeout=10)
    connection.request("GET", "/forecasts5000/26063")
    answer = connection.getresponse()
    page = answer.read().decode()
    check(answer.status == 503 and answer.getheader("Content-Type") == "text/html; charset=utf-8"
          and "<h1>Прогноз на неделю</h1>" in page,
          f"the front's 503 is {answer.getheader('Content-Type')}: {page[:80]!r}")
    result = site.refresh()
    check(result.returncode != 0 and f"message: {NO_CONNECTION}" in result.stdout,
          f"the program did not say that it cannot connect: {result.stdout}")
    print("every service down: the front answers 503 and the program cannot connect")


def main():
    bin_dir, source_dir = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    if NGINX is None:
        print("site test: needs nginx (nginx-light)", file=sys.stderr)
        return 1
    site = Site(bin_dir, source_dir)
    try:
        for address in SERVICES:
            site.start_service(address)
        site.start_front(cached=False)
        for scenario in (the_program_gets_its_forecast, a_huge_request_takes_no_copy_down,
                         the_front_forwards_only_its_own_request, one_key_per_station,
                         one_call_per_station, a_killed_service_loses_nothing,
                         an_outage_of_the_provider, every_service_down):
            print(f"site: {scenario.__name__}", flush=True)
            scenario(site)
        print("site: passed")
        return 0
    except Failure as failure:
        print(f"site: FAILED: {failure}", file=sys.stderr)
        for name in sorted(os.listdir(site.work)):
            if name.endswith(".log"):
                with open(f"{site.work}/{name}", errors="replace") as log:
                    print(f"--- {name} (end)\n{log.read()[-2000:]}", file=sys.stderr)
        return 1
    finally:
        site.close()


if __name__ == "__main__":
    sys.exit(main())
