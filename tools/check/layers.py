#!/usr/bin/env python3
"""Fails when an include of src/ or service/ goes against the layers, or when files
include each other in a loop.

Each folder may include from itself and from the folders listed for it below, which
sit lower; src/CMakeLists.txt and the README's layout show the same layers. An
include names a header from src/ ("ui/windows/Unit2.h": the folder ui/windows) or,
without a folder, one beside the including file.
    tools/check/layers.py
"""
import re
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]

# The folder, then what it may include besides itself.
ALLOWED = {
    "src": "",
    "src/text": "",
    "src/platform": "",
    "src/stations": "platform text",
    "src/protocol": "stations text",
    "src/settings": "stations platform text",
    "src/schedule": "",
    "src/forecast": "protocol text",
    "src/own_service": "platform text",
    "src/http": "text",
    "src/refresh": "http protocol forecast own_service settings stations platform text",
    "src/ui/widgets": "protocol",
    "src/ui/boxes": "ui/widgets",
    "src/ui/tray": "ui/widgets",
    "src/ui/windows": "ui/widgets ui/boxes ui/tray refresh forecast protocol settings stations "
                      "platform schedule text",
    "src/app": "ui/windows ui/widgets ui/boxes refresh own_service platform",
    # The service's wings, highest last; "service" is what they share at the bottom.
    "service": "protocol forecast stations platform text",
    "service/server": "service platform text",
    "service/provider": "service http protocol forecast own_service settings stations "
                        "platform text",
    "service/answers": "service service/provider service/server protocol forecast "
                       "stations platform text",
    "service/start": "service service/answers service/provider service/server http protocol "
                     "forecast own_service settings stations platform text",
}
SERVICE_WINGS = ("server", "provider", "answers", "start")
INCLUDE = re.compile(r'^#include "([^"]+)"', re.M)


def tracked_sources():
    listed = subprocess.run(["git", "ls-files", "src", "service"], cwd=ROOT, check=True,
                            capture_output=True, text=True).stdout.split()
    return [name for name in listed if name.endswith((".h", ".cpp", ".in"))]


def folder_of(included):
    """The folder an include with a folder names: a service wing, or one under src/."""
    head = included.split("/", 1)[0]
    return "service/" + included.rsplit("/", 1)[0] if head in SERVICE_WINGS else \
        "src/" + included.rsplit("/", 1)[0]


def resolve(including, included, known):
    """The path an include names: beside the including file, else (for the service's
    wings) in the service's shared bottom; with a folder, a wing or one under src/."""
    if "/" not in included:
        beside = str(Path(including).parent / included)
        if beside not in known and including.startswith("service/"):
            return "service/" + included
        return beside
    return str(Path(folder_of(included)) / included.rsplit("/", 1)[1])


def short(folder):
    """A folder as ALLOWED names it: src/ dropped, service/ kept."""
    return folder[4:] if folder.startswith("src/") else folder


def main():
    if subprocess.run(["git", "rev-parse", "--is-inside-work-tree"], cwd=ROOT,
                      capture_output=True).returncode != 0:
        print("check-layers: not a Git work tree")  # a copy without Git: skipped
        return 77
    sources = tracked_sources()
    known = set(sources)
    problems = []
    graph = {}
    for name in sources:
        folder = str(Path(name).parent)
        if folder not in ALLOWED:
            problems.append(f"{folder} has no place in the layers (add it to {__file__})")
            continue
        allowed = set(ALLOWED[folder].split())
        text = (ROOT / name).read_text(encoding="utf-8")
        graph[name] = []
        for number, line in enumerate(text.splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            included = match.group(1)
            target = resolve(name, included, known)
            if target in known:
                graph[name].append(target)
            target_folder = str(Path(target).parent)
            if target in known and target_folder != folder and short(target_folder) not in allowed:
                problems.append(f"{name}:{number} includes from {short(target_folder)}/, "
                                f"above {folder}")
    problems += [f"files include each other in a loop: {' -> '.join(loop)}"
                 for loop in loops(graph)]
    for problem in problems:
        print(f"check-layers: {problem}", file=sys.stderr)
    if problems:
        return 1
    print("check-layers: every include keeps to the layers, and no files include each other "
          "in a loop")
    return 0


def loops(graph):
    """Each loop of includes once, found by a depth-first walk."""
    found, state, path = [], {}, []

    def visit(node):
        state[node] = "open"
        path.append(node)
        for nxt in graph.get(node, []):
            if state.get(nxt) == "open":
                found.append(path[path.index(nxt):] + [nxt])
            elif nxt not in state:
                visit(nxt)
        path.pop()
        state[node] = "done"

    for node in sorted(graph):
        if node not in state:
            visit(node)
    return found


if __name__ == "__main__":
    sys.exit(main())
