#!/usr/bin/env python3
"""Fails when weft's folders include each other in a cycle, or when weft includes the program.

weft is the platform and knows nothing of the program built on it, so nothing under weft/ may
include context/ or src/. Inside weft each top-level folder (core, url, acl, backend, app,
plugins, ...) may include only folders below it; a cycle between folders means two of them
lean on each other's internals. The check reads every #include of every file under weft/,
groups them by top-level folder, and reports each cycle with the lines that close it.

Usage: check_include_layers.py <source root>
"""

import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".ipp", ".in"}
PROGRAM_FOLDERS = ("context/", "src/")

# The intended order, lowest first. Folders of one tier may include each other as long as
# that makes no cycle; the order only says which include of a cycle is the one to remove.
TIERS = {
    "core": 0,
    **dict.fromkeys(
        ["url", "semver", "phf", "assets", "config", "acl", "url_pattern", "bridge"], 1),
    "backend": 2,
    "app": 3,
    "plugins": 4,
}


def folder_of(path: pathlib.PurePosixPath) -> str:
    """The top-level weft folder a path under weft/ belongs to ("" for weft/ itself)."""
    parts = path.parts
    return parts[1] if len(parts) > 2 else ""


def read_edges(root: pathlib.Path):
    """Yields (from folder, to folder, file, line number, include text) for weft's includes,
    and collects includes of the program's folders as errors."""
    weft = root / "weft"
    edges = []
    errors = []
    for file in sorted(weft.rglob("*")):
        if not file.is_file() or file.suffix not in SOURCE_SUFFIXES:
            continue
        relative = pathlib.PurePosixPath(file.relative_to(root).as_posix())
        source_folder = folder_of(relative)
        text = file.read_text(encoding="utf-8", errors="replace")
        for number, line in enumerate(text.splitlines(), start=1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = match.group(1)
            if target.startswith(PROGRAM_FOLDERS):
                errors.append(f"{relative}:{number}: weft includes the program: {target}")
                continue
            if target.startswith("weft/"):
                target_path = pathlib.PurePosixPath(target)
            elif (file.parent / target).is_file():
                # A quoted include beside the file stays in the file's own folder unless it
                # climbs out of it.
                resolved = (file.parent / target).resolve()
                try:
                    target_path = pathlib.PurePosixPath(resolved.relative_to(root.resolve()).as_posix())
                except ValueError:
                    continue
                if target_path.parts[:1] != ("weft",):
                    if target_path.as_posix().startswith(PROGRAM_FOLDERS):
                        errors.append(f"{relative}:{number}: weft includes the program: {target}")
                    continue
            else:
                continue
            target_folder = folder_of(target_path)
            if target_folder != source_folder:
                edges.append((source_folder, target_folder, str(relative), number, target))
    return edges, errors


def strongly_connected(graph):
    """Tarjan's algorithm, iterative so that a deep graph cannot exhaust the stack."""
    index = {}
    low = {}
    on_stack = set()
    stack = []
    components = []
    counter = 0
    for start in sorted(graph):
        if start in index:
            continue
        work = [(start, iter(sorted(graph[start])))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, successors = work[-1]
            advanced = False
            for successor in successors:
                if successor not in index:
                    index[successor] = low[successor] = counter
                    counter += 1
                    stack.append(successor)
                    on_stack.add(successor)
                    work.append((successor, iter(sorted(graph.get(successor, ())))))
                    advanced = True
                    break
                if successor in on_stack:
                    low[node] = min(low[node], index[successor])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                if len(component) > 1:
                    components.append(sorted(component))
    return components


def main() -> int:
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    root = pathlib.Path(sys.argv[1])
    if not (root / "weft").is_dir():
        print(f"{root}: no weft/ folder", file=sys.stderr)
        return 2
    edges, errors = read_edges(root)
    graph = {}
    for source, target, *_ in edges:
        graph.setdefault(source, set()).add(target)
        graph.setdefault(target, set())
    for error in errors:
        print(error)
    cycles = strongly_connected(graph)
    for members in cycles:
        print("cycle between weft folders: " + " <-> ".join(members))
        inside = set(members)
        closing = [e for e in edges if e[0] in inside and e[1] in inside]
        upward = [e for e in closing
                  if e[0] in TIERS and e[1] in TIERS and TIERS[e[0]] < TIERS[e[1]]]
        if upward:
            print("  includes against the order (a lower folder reaching up):")
        for source, target, file, number, include in upward or closing:
            print(f"  {file}:{number}: {source} -> {target} ({include})")
    if errors or cycles:
        return 1
    print(f"weft: {len(graph)} folders, {len(edges)} cross-folder includes, no cycle")
    return 0


if __name__ == "__main__":
    sys.exit(main())
