#!/usr/bin/python3
"""A site's front, as shipped: three forecast services on 127.0.0.2, 127.0.0.3 and
127.0.0.4 behind nginx on 127.0.0.1 with assets/site/velmaro-site.conf, in front of a
stand-in provider that counts its calls per station. Only the configuration's ports
(and nginx's listening address and its file paths, into a scratch folder) are
rewritten for the test.

    site_test.py BIN_DIR SOURCE_DIR

- the program, built for the front's address, gets its forecast through it;
- every station of mclist.dat asked through the front twice makes one provider call
  per station in all;
- a service killed with SIGKILL during a steady stream of requests: no client sees an
  error or an empty answer, and only its stations are asked of the provider again;
  when it comes back, its stations do too;
- the provider down: the stations the services hold are still served through the
  front, and the others get 503;
- every service down: the front answers 503 for what it holds no fresh answer for,
  and the program says it cannot connect.
Requests meant to reach the services carry a parameter of their own (n=...), which the
services ignore, so that the front's cache does not answer them.
"""

import collections
import os
import signal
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
    """The second round passes the front's cache: only the hashing to the service
    that has the station cached keeps it from a second provider call."""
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
        return f"GET /rppr.php?s={probe}&" in site.log(victim).split("listening on")[-1]
    wait_for(f"station {probe} back on {victim}", 30, back)
    print(f"{victim} came back, and its stations to it")


def an_outage_of_the_provider(site):
    """The provider down: the forecasts the services hold are still served through the
    front, while stations none holds get 503. nginx must not take those 503s for
    failures of the copies and leave them all alone."""
    for address in SERVICES:  # with empty caches
        site.services[address].terminate()
        site.services[address].wait()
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
        site.start_front()
        for scenario in (the_program_gets_its_forecast, one_call_per_station,
                         a_killed_service_loses_nothing, an_outage_of_the_provider,
                         every_service_down):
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
