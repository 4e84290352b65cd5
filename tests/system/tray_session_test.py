#!/usr/bin/python3
"""The program in a desktop session of its own, with its tray icon shown by a
StatusNotifierItem host (KDE Plasma's and GNOME's way), driven over D-Bus as a
panel drives it.

    tray_session_test.py x11|wayland BIN_DIR SOURCE_DIR

x11 runs on Xvfb with no XEmbed tray; wayland runs on sway's headless back end
with QT_QPA_PLATFORM=wayland and keeps a screenshot under BIN_DIR/../screenshots.
Everything runs in a scratch folder: its own session bus, home, runtime folder
and display, a forecast service on a free port of 127.0.0.1, and an xdg-open
that only notes the address it was given.
"""
import json
import os
import queue
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

import dbus

from system_checks import Failure, check, wait_for

MAIN_TITLE = "Прогноз погоды от Зорвента - v2.0"
DIALOG_TITLE = "Настройки"
BOX_TITLE = "Velmaro"  # the message boxes and the notice without a tray
ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"
PROPERTIES = "org.freedesktop.DBus.Properties"
MENU_ITEMS = [
    ("standard", "Прогноз на неделю"),
    ("standard", "Обновить прогноз"),
    ("separator", ""),
    ("standard", "Настройки"),
    ("separator", ""),
    ("standard", "Выход"),
]


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class Session:
    """The scratch folder, the bus, the display and every process started."""

    def __init__(self, kind, bin_dir, source_dir):
        self.kind = kind
        self.bin_dir = bin_dir
        self.source_dir = source_dir
        self.work = tempfile.mkdtemp(prefix="velmaro-tray-")
        self.processes = []
        self.env = {
            "PATH": f"{self.work}/bin:{os.environ['PATH']}",
            "LC_ALL": "C.UTF-8",
            "HOME": f"{self.work}/home",
            "XDG_CONFIG_HOME": f"{self.work}/home/.config",
            "XDG_RUNTIME_DIR": f"{self.work}/runtime",
            "TMPDIR": f"{self.work}/tmp",
            "ASAN_OPTIONS": "detect_leaks=0",
        }
        for folder in ("bin", "home", "tmp", "program"):
            os.mkdir(f"{self.work}/{folder}")
        os.mkdir(self.env["XDG_RUNTIME_DIR"], 0o700)
        self.opened = f"{self.work}/opened"
        with open(f"{self.work}/bin/xdg-open", "w") as opener:
            opener.write(f'#!/bin/sh\nprintf "%s\\n" "$1" >>"{self.opened}"\n')
        os.chmod(f"{self.work}/bin/xdg-open", 0o755)

    def own_services(self):
        """The processes of the service that the program started from its folder."""
        found = []
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                if os.readlink(f"/proc/{pid}/exe") == f"{self.work}/program/velmaro-forecast-service":
                    found.append(int(pid))
            except OSError:
                pass
        return found

    def own_service_log(self):
        try:
            with open(f"{self.env['HOME']}/.local/state/velmaro/forecast-service.log") as log:
                return log.read()
        except OSError:
            return ""

    def close(self):
        for pid in self.own_services():
            os.kill(pid, signal.SIGKILL)
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        shutil.rmtree(self.work, ignore_errors=True)

    def start(self, command, log_name, env=None, **options):
        log = open(f"{self.work}/{log_name}", "w")
        process = subprocess.Popen(command, env=env or self.env, stdout=log,
                                   stderr=subprocess.STDOUT, **options)
        self.processes.append(process)
        return process

    def log(self, name):
        with open(f"{self.work}/{name}", errors="replace") as log:
            return log.read()

    def start_bus(self):
        address = f"unix:path={self.work}/bus"
        self.start(["dbus-daemon", "--session", "--nofork", f"--address={address}"], "bus.log")
        wait_for("the session bus", 10, lambda: os.path.exists(f"{self.work}/bus"))
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address
        self.bus = wait_for("a connection to the session bus", 10, self.connect_bus)

    def connect_bus(self):
        try:
            return dbus.bus.BusConnection(self.env["DBUS_SESSION_BUS_ADDRESS"])
        except dbus.exceptions.DBusException:
            return None

    def start_service(self):
        self.start([f"{self.bin_dir}/velmaro-forecast-service", "--port", "0",
                    "--provider", "generated",
                    "--city-list", f"{self.source_dir}/assets/mclist.dat",
                    "--stations", f"{self.source_dir}/assets/stations.csv"], "service.log")
        line = wait_for("the forecast service", 10, lambda: next(
            (l for l in self.log("service.log").splitlines() if l.startswith("listening on ")), None))
        self.service_base = line.split()[2]

    def requests(self, path):
        return sum(1 for l in self.log("service.log").splitlines() if l.startswith(f"GET {path}"))

    # The display: Xvfb, or sway with a headless output.

    def start_display(self):
        if self.kind == "x11":
            self.start_xvfb()
        else:
            self.start_sway()

    def start_xvfb(self):
        read, write = os.pipe()
        self.start(["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24",
                    "-nolisten", "tcp"], "xvfb.log", pass_fds=(write,))
        os.close(write)
        with os.fdopen(read) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise Failure("Xvfb did not start")
        self.env["DISPLAY"] = f":{number}"
        self.env["QT_QPA_PLATFORM"] = "xcb"

    def start_sway(self):
        runtime = f"{self.work}/sway-runtime"
        os.mkdir(runtime, 0o700)
        config = f"{self.work}/sway.conf"
        with open(config, "w") as conf:
            conf.write("output HEADLESS-1 resolution 1024x768 position 0 0\n"
                       "xwayland disable\n")
        env = {"PATH": os.environ["PATH"], "HOME": self.env["HOME"], "XDG_RUNTIME_DIR": runtime,
               "WLR_BACKENDS": "headless", "WLR_LIBINPUT_NO_DEVICES": "1",
               "WLR_RENDERER": "pixman"}
        command = ["sway", "--config", config]
        if os.geteuid() == 0:
            # sway refuses to run as root: it runs as nobody, whose folder this is.
            os.chown(runtime, 65534, 65534)
            os.chmod(self.work, 0o755)
            command = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"] + command
        self.start(command, "sway.log", env=env)
        def sockets():  # the Wayland display's and the IPC's, once sway has made both
            names = sorted(os.listdir(runtime))
            wayland = [n for n in names if n.startswith("wayland-") and "." not in n]
            ipc = [n for n in names if n.startswith("sway-ipc.")]
            return wayland and ipc and (wayland[0], ipc[0])
        wayland, ipc = wait_for("sway", 15, sockets)
        self.env["WAYLAND_DISPLAY"] = f"{runtime}/{wayland}"
        self.env["QT_QPA_PLATFORM"] = "wayland"
        self.sway_socket = f"{runtime}/{ipc}"
        # A headless seat has no keyboard, and windows get one only while a device
        # is there: a virtual keyboard stays for the whole session.
        self.start(["wtype", "-s", "3600000"], "keyboard.log")
        wait_for("a keyboard on the seat", 10,
                 lambda: self.swaymsg("-t", "get_seats")[0]["capabilities"] & 2)

    def swaymsg(self, *arguments):
        result = subprocess.run(["swaymsg", "-s", self.sway_socket, "-r"] + list(arguments),
                                capture_output=True, text=True, timeout=10)
        return json.loads(result.stdout) if result.stdout.strip() else None

    def windows(self, title):
        """The windows on the screen with this title: their place and size."""
        if self.kind == "x11":
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
                                   env=self.env, capture_output=True, text=True)
            return [{"id": w} for w in found.stdout.split()]
        shown = []

        def walk(node):
            if node.get("name") == title and node.get("visible"):
                shown.append(node)
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)
        walk(self.swaymsg("-t", "get_tree"))
        return shown

    def press_keys(self, title, *keys):
        """Keys pressed in the window with this title."""
        if self.kind == "x11":
            # Xvfb has no window manager to give the new window the focus.
            window = self.windows(title)[0]["id"]
            subprocess.run(["xdotool", "windowfocus", "--sync", window, "key"] + list(keys),
                           env=self.env, check=True)
        else:
            wait_for(f"the keyboard focus in '{title}'", 10,
                     lambda: any(w.get("focused") for w in self.windows(title)))
            subprocess.run(["wtype"] + [a for key in keys for a in ("-k", key)], env=self.env,
                           check=True)

    def screenshot(self, name):
        folder = os.path.join(os.path.dirname(self.bin_dir), "screenshots")
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, f"{name}-{time.strftime('%Y%m%d-%H%M%S')}.png")
        subprocess.run(["grim", path], env=self.env, check=True)
        return path


class Watcher:
    """The stand-in notification area, in a process of its own."""

    def __init__(self, session):
        self.lines = queue.Queue()
        script = os.path.join(session.source_dir, "tests", "system", "status_notifier_watcher.py")
        self.process = subprocess.Popen(["/usr/bin/python3", script], env=session.env,
                                        stdout=subprocess.PIPE, text=True)
        session.processes.append(self.process)
        threading.Thread(target=self.read, daemon=True).start()
        self.expect("watching", 10)

    def read(self):
        for line in self.process.stdout:
            self.lines.put(line.split())

    def expect(self, event, seconds):
        until = time.monotonic() + seconds
        while True:
            try:
                words = self.lines.get(timeout=max(0.1, until - time.monotonic()))
            except queue.Empty:
                raise Failure(f"the watcher saw no '{event}' within {seconds} s")
            if words[0] == event:
                return words[1:]

    def stop(self):
        self.process.terminate()
        self.process.wait(5)


class Program:
    """The program as a panel sees it: a process and its StatusNotifierItem. With
    own_service it is installed with the service beside it, which it starts itself
    as the user's own (generated forecasts, by the options file there)."""

    def __init__(self, session, service_base=None, own_service=False):
        self.session = session
        folder = f"{session.work}/program"
        shutil.copy(f"{session.bin_dir}/velmaro_under_test", f"{folder}/velmaro")
        shutil.copy(f"{session.source_dir}/assets/mclist.dat", f"{folder}/")
        env = dict(session.env)
        if own_service:
            shutil.copy(f"{session.bin_dir}/velmaro-forecast-service", f"{folder}/")
            shutil.copy(f"{session.source_dir}/assets/stations.csv", f"{folder}/")
            with open(f"{folder}/velmaro-forecast-service.conf", "w") as options:
                options.write("provider = generated\n")
        else:
            env["VELMARO_TEST_SERVICE_BASE"] = service_base or session.service_base
        self.process = session.start([f"{folder}/velmaro"], "program.log", env=env)

    def attach(self, service, path):
        bus = self.session.bus
        self.item = dbus.Interface(bus.get_object(service, path), ITEM)
        self.properties = dbus.Interface(bus.get_object(service, path), PROPERTIES)
        menu_path = self.property("Menu")
        self.menu = dbus.Interface(bus.get_object(service, menu_path), MENU)

    def property(self, name):
        return self.properties.Get(ITEM, name)

    def activate(self):
        self.item.Activate(dbus.Int32(0), dbus.Int32(0))

    def menu_items(self):
        """The menu's items, top to bottom: (id, type, label, visible, enabled)."""
        _, (_, _, children) = self.menu.GetLayout(dbus.Int32(0), dbus.Int32(-1),
                                                  dbus.Array([], signature="s"))
        items = []
        for child_id, props, _ in children:
            items.append((int(child_id), str(props.get("type", "standard")),
                          str(props.get("label", "")), bool(props.get("visible", True)),
                          bool(props.get("enabled", True))))
        return items

    def click(self, label):
        ids = [i[0] for i in self.menu_items() if i[2] == label]
        if not ids:
            raise Failure(f"no menu item '{label}'")
        self.menu.Event(dbus.Int32(ids[0]), "clicked", dbus.Int32(0, variant_level=1),
                        dbus.UInt32(0))

    def exit_code(self, seconds):
        try:
            return self.process.wait(seconds)
        except subprocess.TimeoutExpired:
            raise Failure(f"the program still runs {seconds} s after 'Выход'")


def has_ended(pid):
    """Whether a process is gone, or a zombie with no thread left but its first."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            state = stat.read().rsplit(")", 1)[1].split()[0]
        return state == "Z" and os.listdir(f"/proc/{pid}/task") in ([], [str(pid)])
    except OSError:
        return True


def shown(session, title, seconds=10):
    return wait_for(f"the window '{title}' on the screen", seconds,
                    lambda: session.windows(title))


def gone(session, title, seconds=10):
    wait_for(f"the window '{title}' off the screen", seconds,
             lambda: not session.windows(title))


def check_fixed_window_on_wayland(session, node, width, height):
    """The compositor floats a window of one size and centres it; the window keeps its
    size when the compositor is told to resize it."""
    check(node["type"] == "floating_con", f"'{node['name']}' is tiled, not floating")
    # The desktop entry's name: the compositor finds the program's name and icon by it.
    check(node["app_id"] == "io.github.velmaro.Velmaro", f"app id {node['app_id']!r}")
    size = (node["geometry"]["width"], node["geometry"]["height"])
    check(size == (width, height), f"'{node['name']}' is {size}, not {(width, height)}")
    output = session.swaymsg("-t", "get_outputs")[0]["rect"]

    def latest():
        return (session.windows(node["name"]) or [node])[0]

    def centre_off(shown):
        # The window's own area on the screen, without the title bar sway draws.
        left = shown["rect"]["x"] + shown["window_rect"]["x"]
        top = shown["rect"]["y"] + shown["window_rect"]["y"]
        return max(abs(left + width / 2 - output["width"] / 2),
                   abs(top + height / 2 - output["height"] / 2))

    # Sway adds its title bar to a new window a moment after the first frame, under
    # load later still: the place is read once it has settled.
    try:
        wait_for("centred", 5, lambda: centre_off(latest()) <= 2)
    except Failure:
        shown = latest()
        raise Failure(f"'{node['name']}' is not centred: {shown['rect']}, "
                      f"{shown['window_rect']} on {output}")
    session.swaymsg(f"[con_id={node['id']}]", "resize", "set", "800", "600")
    time.sleep(0.5)
    after = session.windows(node["name"])[0]["geometry"]
    check((after["width"], after["height"]) == (width, height),
          f"'{node['name']}' was resized to {after['width']}x{after['height']}")


def tray_and_menu(session):
    """Registration, the item's properties, Activate, each menu item, a watcher that
    comes back, and "Выход"."""
    watcher = Watcher(session)
    program = Program(session)
    program.attach(*watcher.expect("registered", 20))
    check(not session.windows(MAIN_TITLE), "the main window showed at start")

    check(program.property("Title") == "Velmaro", f"title {program.property('Title')!r}")
    check(program.property("Id") == "Velmaro", f"id {program.property('Id')!r}")
    check(program.property("Status") == "Active", f"status {program.property('Status')!r}")
    tip = program.property("ToolTip")
    check(str(tip[2]) == "Прогноз погоды от Зорвента", f"tool tip {tip!r}")
    pixmaps = program.property("IconPixmap")
    check(len(pixmaps) > 0, "the item has no icon")
    for width, height, data in pixmaps:
        check(len(data) == width * height * 4, f"icon {width}x{height} has {len(data)} bytes")
    check(any(w == 16 for w, _, _ in pixmaps), "no 16 px icon")

    items = program.menu_items()
    check([(t, l) for _, t, l, _, _ in items] == MENU_ITEMS, f"menu {items}")
    check(all(visible and enabled for _, _, _, visible, enabled in items), f"menu {items}")

    # Activate is the left click: it shows the window and hides it again.
    program.activate()
    main = shown(session, MAIN_TITLE)[0]
    if session.kind == "wayland":
        check_fixed_window_on_wayland(session, main, 575, 337)
        print("screenshot:", session.screenshot("velmaro-wayland"))
    program.activate()
    gone(session, MAIN_TITLE)

    program.click("Прогноз на неделю")
    opened = wait_for("the week page handed to the browser", 10,
                      lambda: os.path.exists(session.opened) and open(session.opened).read())
    check(opened.strip() == f"{session.service_base}/forecasts5000/27612", f"opened {opened!r}")

    # "Настройки" opens the dialog with the focus on its page tabs; the tab order then
    # runs over the city list, "Обновить" and the start check box to "ОК", which
    # saves and closes the dialog.
    settings_file = f"{session.work}/program/VIdorod.ini"
    check(not os.path.exists(settings_file), "settings saved before the dialog")
    program.click("Настройки")
    dialog = shown(session, DIALOG_TITLE)[0]
    if session.kind == "wayland":
        check_fixed_window_on_wayland(session, dialog, 513, 422)
    session.press_keys(DIALOG_TITLE, "Tab", "Tab", "Tab", "Tab", "Return")
    gone(session, DIALOG_TITLE)
    wait_for("the settings file", 10, lambda: os.path.exists(settings_file))

    refreshes = session.requests("/rpprof.php")
    program.click("Обновить прогноз")
    shown(session, MAIN_TITLE)
    wait_for("another refresh", 10, lambda: session.requests("/rpprof.php") > refreshes)
    program.activate()
    gone(session, MAIN_TITLE)

    # A panel that restarts gets the item again.
    watcher.stop()
    watcher = Watcher(session)
    program.attach(*watcher.expect("registered", 20))

    program.click("Выход")
    code = program.exit_code(10)
    check(code == 0, f"'Выход' ended the program with exit code {code}")
    watcher.expect("unregistered", 10)
    watcher.stop()


def after_a_failed_download(session):
    """With no forecast service the refresh shows its box, and Activate shows nothing."""
    watcher = Watcher(session)
    program = Program(session, service_base=f"http://127.0.0.1:{free_port()}")
    program.attach(*watcher.expect("registered", 20))
    shown(session, BOX_TITLE, 30)
    program.activate()
    program.property("Status")  # a round trip after Activate: the click has been handled
    time.sleep(1)
    check(not session.windows(MAIN_TITLE), "Activate showed the window after a failed download")
    program.click("Выход")
    check(program.exit_code(10) == 0, "'Выход' did not end the program with exit code 0")
    watcher.stop()


def the_own_service_comes_back(session):
    """The program starts the user's own service; after a kill -9, "Обновить прогноз"
    starts it again and gets its forecast, with one service running afterwards."""
    watcher = Watcher(session)
    program = Program(session, own_service=True)
    program.attach(*watcher.expect("registered", 20))
    wait_for("the first refresh through the program's own service", 20,
             lambda: "GET /rpprof.php?s=27612" in session.own_service_log())
    services = session.own_services()
    check(len(services) == 1, f"{len(services)} services run")
    os.kill(services[0], signal.SIGKILL)
    # Ended: a zombie whose threads have all gone, so that its sockets are closed. A
    # process on its way out has lost its executable's link while its threads still
    # listen, and a refresh then would rightly find it.
    wait_for("the killed service ended", 10, lambda: has_ended(services[0]))
    check(not session.own_services(), "the killed service still runs")

    program.click("Обновить прогноз")
    # The window shows once the refresh is done, after the service's start.
    shown(session, MAIN_TITLE, 30)
    wait_for("the refresh from the service started again", 20,
             lambda: session.own_service_log().count("GET /rpprof.php?s=27612") == 2)
    check(session.own_service_log().count("listening on") == 2, session.own_service_log())
    check(not session.windows(BOX_TITLE), "a message box came up")
    check(len(session.own_services()) == 1, f"{len(session.own_services())} services run")
    program.click("Выход")
    check(program.exit_code(10) == 0, "'Выход' did not end the program with exit code 0")
    watcher.stop()


def a_panel_that_comes_later(session):
    """Without a notification area the notice stands in for the icon after a minute;
    a panel that starts later gets the item, and the notice goes away."""
    program = Program(session)
    shown(session, BOX_TITLE, 90)
    watcher = Watcher(session)
    program.attach(*watcher.expect("registered", 20))
    gone(session, BOX_TITLE)
    program.click("Выход")
    check(program.exit_code(10) == 0, "'Выход' did not end the program with exit code 0")
    watcher.stop()


def main():
    kind, bin_dir, source_dir = sys.argv[1], os.path.abspath(sys.argv[2]), sys.argv[3]
    scenarios = [tray_and_menu, after_a_failed_download, the_own_service_comes_back]
    # On X11 Qt gives an XEmbed icon when no watcher is there at start; only
    # Wayland waits for one.
    if kind == "wayland":
        scenarios.append(a_panel_that_comes_later)
    session = Session(kind, bin_dir, os.path.abspath(source_dir))
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    try:
        session.start_bus()
        session.start_display()
        session.start_service()
        for scenario in scenarios:
            print(f"{kind}: {scenario.__name__}", flush=True)
            scenario(session)
            if os.path.exists(session.opened):
                os.remove(session.opened)
        print(f"{kind}: passed")
        return 0
    except (Failure, dbus.exceptions.DBusException) as failure:
        print(f"{kind}: FAILED: {failure}", file=sys.stderr)
        for name in ("program.log", "service.log", "sway.log"):
            if os.path.exists(f"{session.work}/{name}"):
                print(f"--- {name} (end)\n{session.log(name)[-3000:]}", file=sys.stderr)
        print(f"--- the own service's log (end)\n{session.own_service_log()[-3000:]}",
              file=sys.stderr)
        return 1
    finally:
        session.close()


if __name__ == "__main__":
    sys.exit(main())
