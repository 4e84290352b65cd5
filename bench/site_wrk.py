#!/usr/bin/python3
"""The site's front under load: Debian's wrk with 50 kept-alive connections for
SECONDS each (10 by default) asking a cached payload through nginx with the shipped
configuration, directly of the one service that holds the station, and of nginx
serving the same bytes as a static file (the ceiling); requests per second, p50 and
p99 of each, and the provider calls that the three services made.

    site_wrk.py BIN_DIR SOURCE_DIR [SECONDS]
"""
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "system"))
from site_harness import NGINX, SERVICES, Site, free_port, wait_for  # noqa: E402

TARGET = "/rppr.php?s=27612"


def measure(url, seconds):
    """Requests per second, p50 and p99 in ms of one wrk run."""
    out = subprocess.run(["wrk", "--latency", "-t", "2", "-c", "50", "-d", f"{seconds}s", url],
                         capture_output=True, text=True, check=True).stdout

    def ms(value):
        number = float(re.match(r"[\d.]+", value).group())
        return number / 1000 if value.endswith("us") else number * 1000 if \
            value.endswith("s") and not value.endswith("ms") else number
    rps = float(re.search(r"Requests/sec:\s+([\d.]+)", out).group(1))
    p50 = ms(re.search(r"^\s+50%\s+(\S+)", out, re.M).group(1))
    p99 = ms(re.search(r"^\s+99%\s+(\S+)", out, re.M).group(1))
    return rps, p50, p99


def static_nginx(site, payload):
    """nginx serving the payload's bytes as a file, on a port of its own."""
    www = os.path.join(site.work, "www")
    os.makedirs(www)
    with open(os.path.join(www, "payload"), "wb") as out:
        out.write(payload)
    os.chmod(www, 0o755)
    port = free_port(["127.0.0.1"])
    conf = os.path.join(site.work, "static.conf")
    with open(conf, "w") as out:
        out.write(f"daemon off;\nworker_processes 1;\npid {site.work}/static.pid;\n"
                  f"error_log {site.work}/static-error.log;\nevents {{ worker_connections 1024; }}\n"
                  f"http {{ access_log off; keepalive_requests 1000000; default_type text/plain;\n"
                  f" client_body_temp_path {site.work}/body; proxy_temp_path {site.work}/proxy;\n"
                  f" server {{ listen 127.0.0.1:{port}; root {www};\n"
                  f"  location / {{ try_files /payload =404; }} }} }}\n")
    site.processes.append(subprocess.Popen([NGINX, "-e", f"{site.work}/static-error.log",
                                            "-c", conf]))
    url = f"http://127.0.0.1:{port}{TARGET}"
    wait_for("the static nginx", 10, lambda: site.fetch(url)[0] == 200)
    return url


def main():
    bin_dir, source_dir = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    seconds = int(sys.argv[3]) if len(sys.argv) > 3 else 10
    site = Site(bin_dir, source_dir)
    try:
        for address in SERVICES:
            site.start_service(address)
        site.start_front()
        status, payload = site.get(TARGET)
        holder = next(a for a in SERVICES if "station=27612 cache=miss" in site.log(a))
        direct = f"http://{holder}:{site.service_port}{TARGET}"
        ceiling = static_nginx(site, payload)
        print(f"50 kept-alive connections, {seconds} s each, the cached payload "
              f"({len(payload)} bytes):")
        for name, url in (("through the front (nginx)", site.front + TARGET),
                          (f"one service directly ({holder})", direct),
                          ("nginx (static file)", ceiling)):
            rps, p50, p99 = measure(url, seconds)
            print(f"  {name:34} {rps:9.0f} req/s  p50 {p50:7.3f} ms  p99 {p99:7.3f} ms")
        print(f"provider calls: {sum(site.provider.calls.values())}")
        return 0
    finally:
        site.close()


if __name__ == "__main__":
    sys.exit(main())
