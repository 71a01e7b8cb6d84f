#!/usr/bin/env python3
"""Fails on an include that runs upward.

The order comes from docs/ARCHITECTURE.md: the table under "## Layers" names the layer
libraries from the lowest up, the table under "### Folder order" the subsystem folders
from the lowest up. Each folder's CMakeLists.txt says which library a file belongs to
(target_sources). An include runs upward when
  - the included file belongs to a higher layer library, or to no layer library at all
    (a program, the browser library, tests, benches) while the including file does, or
  - it lies in another folder that comes later in the folder order, and its layer is
    not lower than the including file's (a window part may use a rule of any folder).
It also fails on a file whose name shows another layer than the library it is built
into: the table under "### The layer shows in the file's name" gives each layer its
file name suffixes and folders (a suffix decides; without one the folder does; a file
with neither is a rule).
Prints each problem as "file:line: ..." and exits 1 when there is one.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent


def table_after(text, heading):
    """Rows (lists of cells) of the first Markdown table after heading."""
    start = text.find(heading)
    if start < 0:
        sys.exit(f"check_layers: no section {heading!r} in docs/ARCHITECTURE.md")
    rows = []
    for line in text[start + len(heading):].splitlines():
        line = line.strip()
        if line.startswith("|"):
            cells = [c.strip() for c in line.strip("|").split("|")]
            if not all(set(c) <= set("-: ") for c in cells):
                rows.append(cells)
        elif rows:
            break
    return rows[1:]  # without the head row


def code_name(cell):
    match = re.search(r"`([^`]+)`", cell)
    return match.group(1).strip("/") if match else cell.strip("/")


def main():
    doc = (ROOT / "docs" / "ARCHITECTURE.md").read_text(encoding="utf-8")
    layers = [code_name(row[1]) for row in table_after(doc, "## Layers")]
    folders = [code_name(row[1]) for row in table_after(doc, "### Folder order")]
    layer_rank = {name: i for i, name in enumerate(layers)}
    folder_rank = {name: i for i, name in enumerate(folders)}
    outside = len(layers)  # programs, the browser library, tests: above every layer

    # Which layer library each file belongs to.
    library_of = {}
    sources = re.compile(r"target_sources\(\s*(\w+)\s+(?:PRIVATE|PUBLIC|INTERFACE)([^)]*)\)", re.S)
    for cmake in ROOT.glob("*/**/CMakeLists.txt"):
        folder = cmake.parent
        for target, files in sources.findall(cmake.read_text(encoding="utf-8")):
            for name in files.split():
                if not name.startswith("$"):
                    library_of[(folder / name).resolve()] = target

    def layer(path):
        return layer_rank.get(library_of.get(path.resolve()), outside)

    # The layer a file's name shows.
    naming = []  # (layer rank, suffixes, folders)
    for row in table_after(doc, "### The layer shows in the file's name"):
        library = re.search(r"`([^`]+)`", row[0]).group(1)
        naming.append((layer_rank[library], re.findall(r"`_(\w+)`", row[1]),
                       [f.strip("/") for f in re.findall(r"`([\w/]+/)`", row[2])]))
    rules_rank = min(rank for rank, _, _ in naming)

    def named_layer(rel):
        stem = rel.stem
        for rank, suffixes, _ in naming:
            if any(stem.endswith("_" + suffix) for suffix in suffixes):
                return rank
        for rank, _, named_folders in naming:
            if rel.parts[0] in named_folders:
                return rank
        return rules_rank

    problems = []
    for path in sorted(library_of):
        if path.suffix not in (".h", ".cpp") or layer(path) == outside or not path.exists():
            continue
        rel = path.relative_to(ROOT)
        if named_layer(rel) != layer(path):
            problems.append(f"{rel}:1: its name shows the layer {layers[named_layer(rel)]}, "
                            f"but it is built into {layers[layer(path)]}")

    include = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
    for folder in folders:
        for path in sorted((ROOT / folder).rglob("*")):
            if path.suffix not in (".h", ".cpp") or layer(path) == outside:
                continue
            source_folder = path.relative_to(ROOT).parts[0]
            for number, text in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
                match = include.match(text)
                if not match:
                    continue
                target = ROOT / match.group(1)
                if not target.exists():
                    continue  # generated, or resolved another way
                rel = path.relative_to(ROOT)
                target_folder = target.relative_to(ROOT).parts[0]
                if layer(target) > layer(path):
                    problems.append(f"{rel}:{number}: {layers[layer(path)]} includes {match.group(1)}, "
                                    f"which is {layers[layer(target)] if layer(target) < outside else 'in no layer'}")
                elif (target_folder != source_folder and layer(target) == layer(path) and
                      folder_rank.get(target_folder, len(folders)) > folder_rank[source_folder]):
                    problems.append(f"{rel}:{number}: {source_folder}/ includes {match.group(1)} "
                                    f"from {target_folder}/, which comes later in the folder order")
    for problem in problems:
        print(problem)
    if problems:
        print(f"check_layers: {len(problems)} problem(s)", file=sys.stderr)
        return 1
    print(f"check_layers: no upward include ({len(folders)} folders, {len(layers)} layers)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
