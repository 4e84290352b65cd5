"""A site of the test's own, shared by tests/system/site_test.py and the site
benchmark: three forecast services on 127.0.0.2, 127.0.0.3 and 127.0.0.4 behind nginx
on 127.0.0.1 with assets/site/velmaro-site.conf, in front of a stand-in provider that
counts its calls per place. Only the configuration's ports (and nginx's listening
address and its file paths, into a scratch folder) are rewritten, and where a
scenario asks for it, the front's cache is switched off, so that every request reaches
a service, or its services are replaced by another server.
"""
import collections
import datetime
import http.client
import http.server
import json
import os
import re
import shutil
import socket
import subprocess
import tempfile
import threading
import urllib.parse

from system_checks import check, wait_for

SERVICES = ["127.0.0.2", "127.0.0.3", "127.0.0.4"]
# nginx is installed in /usr/sbin, which an ordinary user's PATH leaves out.
NGINX = shutil.which("nginx", path=os.pathsep.join([os.environ.get("PATH", ""), "/usr/sbin"]))


def free_port(addresses):
    """A port free on every one of the addresses."""
    while True:
        with socket.socket() as probe:
            probe.bind((addresses[0], 0))
            port = probe.getsockname()[1]
        try:
            for address in addresses[1:]:
                with socket.socket() as other:
                    other.bind((address, port))
            return port
        except OSError:
            continue


class Provider(http.server.ThreadingHTTPServer):
    """Answers every forecast request with seven days from today, three hours east of
    UTC, and counts the calls by the place asked for; while `down`, with 500."""
    daemon_threads = True

    def __init__(self, fixture):
        self.calls = collections.Counter()
        self.down = False  # every call answered with 500, as in an outage
        self.lock = threading.Lock()
        with open(fixture) as source:
            self.fixture = source.read()
        super().__init__(("127.0.0.1", 0), ProviderHandler)

    def answer(self):
        recorded = datetime.date.fromisoformat(json.loads(self.fixture)["daily"]["time"][0])
        today = (datetime.datetime.now(datetime.timezone.utc) + datetime.timedelta(hours=3)).date()
        text = self.fixture
        for day in reversed(range(7)):
            text = text.replace((recorded + datetime.timedelta(days=day)).isoformat(),
                                (today + datetime.timedelta(days=day)).isoformat())
        return text.encode()


class ProviderHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_GET(self):
        if self.server.down:
            self.send_response(500)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        query = urllib.parse.parse_qs(urllib.parse.urlparse(self.path).query)
        place = (round(float(query["latitude"][0]), 4), round(float(query["longitude"][0]), 4))
        with self.server.lock:
            self.server.calls[place] += 1
        body = self.server.answer()
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *arguments):
        pass


class Site:
    def __init__(self, bin_dir, source_dir):
        self.bin_dir = bin_dir
        self.source_dir = source_dir
        self.work = tempfile.mkdtemp(prefix="velmaro-site-")
        os.chmod(self.work, 0o755)
        self.services = {}
        self.processes = []
        self.provider = Provider(f"{source_dir}/tests/data/open-meteo/moscow-7-days.json")
        threading.Thread(target=self.provider.serve_forever, daemon=True).start()
        self.service_port = free_port(SERVICES)
        self.front_port = free_port(["127.0.0.1"])
        self.front = f"http://127.0.0.1:{self.front_port}"
        self.places = self.read_places()

    def read_places(self):
        """Each station's place as the provider is asked for it."""
        places = {}
        with open(f"{self.source_dir}/assets/stations.csv") as catalogue:
            next(catalogue)
            for line in catalogue:
                code, latitude, longitude = line.strip().split(",")[:3]
                places[code] = (round(float(latitude), 4), round(float(longitude), 4))
        return places

    def close(self):
        # nginx's workers outlive a killed master: it is asked to stop, and stops them.
        for process in self.processes:
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        self.provider.shutdown()
        shutil.rmtree(self.work, ignore_errors=True)

    def unit_command(self, address):
        """The template unit's ExecStart for the instance `address`, with the test's port
        and, as the site's options, the stand-in provider."""
        with open(f"{self.source_dir}/assets/site/velmaro-forecast-service@.service.in") as unit:
            line = next(l for l in unit if l.startswith("ExecStart="))
        words = line[len("ExecStart="):].split()
        check("$VELMARO_SITE_OPTIONS" in words and "8766" in words,
              f"the template unit's command is no longer the one the test rewrites: {line}")
        options = ["--provider", "open-meteo",
                   "--upstream", f"http://127.0.0.1:{self.provider.server_address[1]}",
                   "--upstream-per-minute", "100000", "--upstream-per-day", "1000000",
                   "--stations", f"{self.source_dir}/assets/stations.csv",
                   "--city-list", f"{self.source_dir}/assets/mclist.dat"]
        command = []
        for word in words:
            if word == "$VELMARO_SITE_OPTIONS":
                command += options
            else:
                command.append(word.replace("@VELMARO_SERVICE_BINARY@",
                                            f"{self.bin_dir}/velmaro-forecast-service")
                               .replace("%C", f"{self.work}/cache")
                               .replace("%i", address).replace("8766", str(self.service_port)))
        return command

    def start_service(self, address):
        """A copy on `address`, ready once it says that it listens, anew after a restart."""
        path = f"{self.work}/service-{address}.log"
        started_before = self.log(address).count("listening on") if os.path.exists(path) else 0
        log = open(path, "a")
        process = subprocess.Popen(self.unit_command(address), stdout=log,
                                   stderr=subprocess.STDOUT)
        self.processes.append(process)
        self.services[address] = process
        wait_for(f"the service on {address}", 10,
                 lambda: self.log(address).count("listening on") > started_before)

    def forget_kept(self, address):
        """What the copy on `address` kept on disk for its restarts."""
        shutil.rmtree(f"{self.work}/cache/velmaro-forecast-service/{address}", ignore_errors=True)

    def log(self, address):
        with open(f"{self.work}/service-{address}.log", errors="replace") as log:
            return log.read()

    def stations_served_by(self, address):
        return set(re.findall(r"station=(\S+) cache=miss", self.log(address)))

    def start_front(self, cache="cache", cached=True, upstream=None):
        """nginx with the shipped configuration, its ports and paths the test's; without
        its cache unless `cached`; with `upstream` ("address:port") in place of every
        service."""
        with open(f"{self.source_dir}/assets/site/velmaro-site.conf") as shipped:
            site = shipped.read()
        self.cached = cached
        if not cached:
            check(site.count("proxy_cache velmaro;") == 1,
                  "the shipped configuration no longer has the cache the test switches off")
            site = site.replace("proxy_cache velmaro;", "proxy_cache off;")
        if upstream:
            for address in SERVICES:
                site = site.replace(f"{address}:8766 ", f"{upstream} ")
            check(upstream in site, "the shipped configuration has no services the test replaces")
        site = site.replace(":8766 ", f":{self.service_port} ")
        site = site.replace("listen 8770;", f"listen 127.0.0.1:{self.front_port};")
        # The shipped cache's folder must be one that Debian's nginx makes, so that
        # nginx -t passes as the README has it; nginx makes the last part itself.
        shipped_cache = re.search(r"proxy_cache_path (\S+)", site).group(1)
        check(os.path.isdir(os.path.dirname(shipped_cache)),
              f"the shipped cache {shipped_cache} is in a folder nginx does not make")
        site = site.replace(shipped_cache, f"{self.work}/{cache}")
        site = site.replace("/var/log/nginx/velmaro-site.log", f"{self.work}/access.log")
        check((upstream or site.count(f":{self.service_port} ") == 3) and
              str(self.front_port) in site,
              "the shipped configuration no longer has the ports the test rewrites")
        with open(f"{self.work}/velmaro-site.conf", "w") as out:
            out.write(site)
        # Started as root, nginx's worker runs as another user, who must write there.
        os.makedirs(f"{self.work}/{cache}", exist_ok=True)
        os.chmod(f"{self.work}/{cache}", 0o777)
        with open(f"{self.work}/nginx.conf", "w") as conf:
            conf.write(f"daemon off;\nworker_processes 1;\npid {self.work}/nginx.pid;\n"
                       f"error_log {self.work}/nginx-error.log;\n"
                       "events { worker_connections 1024; }\n"
                       f"http {{\n client_body_temp_path {self.work}/body;\n"
                       f" proxy_temp_path {self.work}/proxy;\n"
                       f" include {self.work}/velmaro-site.conf;\n}}\n")
        self.nginx = subprocess.Popen(
            [NGINX, "-e", f"{self.work}/nginx-error.log", "-c", f"{self.work}/nginx.conf"],
            stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT)
        self.processes.append(self.nginx)
        wait_for("nginx", 10, lambda: self.get("/health")[0] != 0)

    def stop_front(self):
        self.nginx.terminate()
        self.nginx.wait()

    def reaching(self, code):
        """A request for a station that reaches a service: the front's cache is off."""
        check(not self.cached, "a request meant to reach a service, through the front's cache")
        return self.get(f"/rppr.php?s={code}")

    def get(self, target):
        """Status and body of one request to the front; (0, b"") when it fails."""
        return self.fetch(self.front + target)

    @staticmethod
    def fetch(url):
        """Status and body of one request; (0, b"") when it fails."""
        parts = urllib.parse.urlsplit(url)
        try:
            connection = http.client.HTTPConnection(parts.hostname, parts.port, timeout=30)
            connection.request("GET", parts.path + ("?" + parts.query if parts.query else ""))
            answer = connection.getresponse()
            return answer.status, answer.read()
        except OSError:
            return 0, b""

    def refresh(self):
        """The program's refresh, built for the front's address."""
        folder = f"{self.work}/program"
        os.makedirs(folder, exist_ok=True)
        shutil.copy(f"{self.bin_dir}/refresh_probe", folder)
        shutil.copy(f"{self.source_dir}/assets/mclist.dat", folder)
        env = dict(os.environ, HOME=f"{self.work}/home", XDG_CONFIG_HOME=f"{self.work}/home/.config")
        return subprocess.run([f"{folder}/refresh_probe", self.front], env=env,
                              capture_output=True, text=True, timeout=120)
