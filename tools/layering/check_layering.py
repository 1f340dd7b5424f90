#!/usr/bin/env python3
"""Checks the include graph of the tree against its floors.

Each folder of keystead/ sits on one floor. A file may include headers of its own folder, of
folders on lower floors, and of other folders on its own floor as long as the folders of that
floor never use each other in a circle. platform/ and lumo/ know nothing of keystead/, and of
each other. Prints every offending include and exits 1, or exits 0 when the graph is clean.

Usage: check_layering.py <source root>
"""
import os
import re
import sys

# Lowest floor first.
FLOORS = [
    ("platform and lumo", ["platform", "lumo"]),
    ("base", ["base", "xml"]),
    ("descriptions and storage", ["devicedesc", "store", "keycodes"]),
    ("device services", ["device", "softkeys", "update"]),
    ("pages", ["keys", "macros", "lighting", "profiles", "settings"]),
    ("remote control", ["control", "sdk"]),
    ("shell", ["shell"]),
]
FLOOR_OF = {folder: level for level, (_, folders) in enumerate(FLOORS) for folder in folders}
# Folders outside keystead/ that only ever look down at nothing of ours.
STANDALONE = {"platform", "lumo"}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)
SOURCE = re.compile(r"\.(h|hpp|c|cc|cpp)$")


def folder_of_include(path):
    """The floor folder an include names ("store/DataStore.h" -> "store"), or None."""
    first = path.split("/", 1)[0]
    if "/" in path and first in FLOOR_OF:
        return first
    return None


def files_under(root, top):
    for base, _, names in os.walk(os.path.join(root, top)):
        for name in names:
            if SOURCE.search(name):
                yield os.path.join(base, name)


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    root = sys.argv[1]
    problems = []
    edges = {}  # (from folder, to folder) -> first file:line that makes it

    def scan(path, own):
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        rel = os.path.relpath(path, root)
        for match in INCLUDE.finditer(text):
            target = folder_of_include(match.group(1))
            if target is None or target == own:
                continue
            line = text.count("\n", 0, match.start()) + 1
            where = f"{rel}:{line}: {own} includes {match.group(1)}"
            if own in STANDALONE:
                problems.append(f"{where} ({own}/ must not use {target}/)")
            elif target not in STANDALONE and FLOOR_OF[target] > FLOOR_OF[own]:
                problems.append(f"{where} (upward: '{FLOORS[FLOOR_OF[own]][0]}' may not use '{FLOORS[FLOOR_OF[target]][0]}')")
            edges.setdefault((own, target), where)

    for top in ("platform", "lumo"):
        for path in files_under(root, top):
            scan(path, top)
    keystead = os.path.join(root, "keystead")
    for folder in sorted(os.listdir(keystead)):
        if not os.path.isdir(os.path.join(keystead, folder)):
            continue
        if folder not in FLOOR_OF:
            problems.append(f"keystead/{folder}/ sits on no floor: add it to tools/layering/check_layering.py")
            continue
        for path in files_under(keystead, folder):
            scan(path, folder)

    # Circles among folders of one floor (upward edges are reported above already).
    same_floor = {}
    for (a, b) in edges:
        if a in FLOOR_OF and b in FLOOR_OF and FLOOR_OF[a] == FLOOR_OF[b]:
            same_floor.setdefault(a, set()).add(b)
    state = {}

    def visit(node, trail):
        state[node] = "open"
        for nxt in sorted(same_floor.get(node, ())):
            if state.get(nxt) == "open":
                circle = trail[trail.index(nxt):] + [nxt]
                steps = [edges[(circle[i], circle[i + 1])] for i in range(len(circle) - 1)]
                problems.append("circle " + " -> ".join(circle) + ":\n    " + "\n    ".join(steps))
            elif nxt not in state:
                visit(nxt, trail + [nxt])
        state[node] = "done"

    for node in sorted(same_floor):
        if node not in state:
            visit(node, [node])

    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} layering problem(s); floors, lowest first:")
        for name, folders in FLOORS:
            print(f"  {name}: {' '.join(folders)}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
