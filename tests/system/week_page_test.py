#!/usr/bin/python3
"""The service's pages in a real browser: the week page, and the pages for an unknown
station and for a provider that cannot be reached, in headless Chromium at 1024 and
390 pixels wide. None scrolls sideways; each is kept as a screenshot for a person to
look at.

    week_page_test.py BIN_DIR SOURCE_DIR ARTEFACT_DIR
"""
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import urllib.error
import urllib.request

from system_checks import Failure, check, wait_for

WIDTHS = (1024, 390)
# Reads how far the page is wider than the window, once it is laid out.
PROBE = ('<script>document.body.setAttribute("data-overflow", String('
         'document.documentElement.scrollWidth - document.documentElement.clientWidth));'
         '</script>')


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def chromium(work, *arguments):
    """Headless Chromium with nothing of its own going out (this machine has no network
    but loopback); without its sandbox only as root, which it refuses otherwise."""
    browser = shutil.which("chromium") or shutil.which("chromium-browser")
    check(browser is not None, "needs chromium")
    command = [browser, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
               "--disable-background-networking", "--disable-component-update",
               "--disable-sync", f"--user-data-dir={tempfile.mkdtemp(dir=work)}",
               "--virtual-time-budget=3000", *arguments]
    if os.geteuid() == 0:
        command.insert(1, "--no-sandbox")
    return subprocess.run(command, capture_output=True, text=True, timeout=120)


def fetch(url):
    try:
        with urllib.request.urlopen(url, timeout=30) as answer:
            return answer.status, answer.read().decode()
    except urllib.error.HTTPError as error:
        return error.code, error.read().decode()


def look_at(work, artefacts, name, base, page):
    """The page in the browser at each width: it must not be wider than the window."""
    probed = page.replace("<head>", f'<head><base href="{base}/">', 1)
    probed = probed.replace("</body>", PROBE + "</body>")
    path = f"{work}/{name}.html"
    with open(path, "w") as out:
        out.write(probed)
    for width in WIDTHS:
        dom = chromium(work, f"--window-size={width},900", "--hide-scrollbars", "--dump-dom",
                       f"file://{path}").stdout
        overflow = re.search(r'data-overflow="(-?\d+)"', dom)
        check(overflow is not None, f"{name} at {width} px: the page was not laid out")
        check(int(overflow.group(1)) <= 0,
              f"{name} at {width} px is {overflow.group(1)} px wider than the window")
        chromium(work, f"--window-size={width},1400", f"--screenshot={artefacts}/{name}-{width}.png",
                 f"file://{path}")
        check(os.path.getsize(f"{artefacts}/{name}-{width}.png") > 1000,
              f"no screenshot of {name} at {width} px")
    print(f"{name}: no sideways scrolling at {', '.join(map(str, WIDTHS))} px")


def start_service(bin_dir, source_dir, work, port, *options):
    log = open(f"{work}/service-{port}.log", "w")
    service = subprocess.Popen(
        [f"{bin_dir}/velmaro-forecast-service", "--port", str(port), "--stations",
         f"{source_dir}/assets/stations.csv", "--city-list", f"{source_dir}/assets/mclist.dat",
         "--cache-dir", f"{work}/kept-{port}", *options], stdout=log, stderr=subprocess.STDOUT)
    wait_for("the service", 10,
             lambda: "listening on" in open(f"{work}/service-{port}.log").read())
    return service


def main():
    bin_dir, source_dir, artefacts = (os.path.abspath(a) for a in sys.argv[1:4])
    os.makedirs(artefacts, exist_ok=True)
    work = tempfile.mkdtemp(prefix="velmaro-pages-")
    services = []
    try:
        generated, unreachable = free_port(), free_port()
        services.append(start_service(bin_dir, source_dir, work, generated, "--provider",
                                      "generated"))
        # A provider that cannot be reached: a closed port on loopback.
        services.append(start_service(bin_dir, source_dir, work, unreachable,
                                      "--provider", "open-meteo", "--upstream",
                                      f"http://127.0.0.1:{free_port()}"))
        base = f"http://127.0.0.1:{generated}"
        status, week = fetch(base + "/forecasts5000/27612")
        check(status == 200 and "<svg" in week, f"the week page: {status}")
        look_at(work, artefacts, "week-page", base, week)

        status, unknown = fetch(base + "/forecasts5000/99999")
        check(status == 404 and "<h1>Прогноз на неделю</h1>" in unknown
              and "Станция 99999 не найдена." in unknown and "настройках" in unknown,
              f"the page for an unknown station: {status} {unknown[:200]!r}")
        look_at(work, artefacts, "unknown-station", base, unknown)

        status, failed = fetch(f"http://127.0.0.1:{unreachable}/forecasts5000/27612")
        check(status == 503 and "<h1>Прогноз на неделю: Москва</h1>" in failed
              and "Проверьте подключение" in failed,
              f"the page for a provider out of reach: {status} {failed[:200]!r}")
        look_at(work, artefacts, "provider-out-of-reach", base, failed)
        print("week pages: passed")
        return 0
    except Failure as failure:
        print(f"week pages: FAILED: {failure}", file=sys.stderr)
        return 1
    finally:
        for service in services:
            service.terminate()
            service.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
