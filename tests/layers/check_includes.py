#!/usr/bin/env python3
"""Every include of another folder under src/ is a link.

Each folder under src/ is one library (Form1 also holds the program kvastra, cli is
kvastra-cli and cli/png its PNG module), and every target adds src/ as include directory,
so the compiler takes any `#include "X/..."`. The rule is that a file of the library L
includes "X/..." only when L links X, directly or through other libraries: otherwise the
code uses a layer that the build does not declare, and the link graph no longer tells
what depends on what.

This reads the target graph that cmake/IncludeLayers.cmake writes at configure time (each
target's folder, its source files and its link closure within the project), then every
quoted include under src/ whose first part names a folder under src/, and prints one line
per include that breaks the rule. A file is checked against every target that compiles
it; a file that no target lists (a header left out of a target's sources) against its
folder's library. Includes without a folder part are within the folder and not checked.

Usage: check_includes.py INCLUDE_LAYERS_FILE SRC_DIR
"""

import os
import re
import sys
from collections import defaultdict

SOURCE_SUFFIXES = {".h", ".hh", ".hpp", ".hxx", ".inl", ".c", ".cc", ".cpp", ".cxx"}
QUOTED_INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


class Graph:
    def __init__(self, path, src):
        self.src = src
        self.folder = {}                      # target -> folder relative to src/
        self.targets_in = defaultdict(list)   # folder -> its targets
        self.listed_by = defaultdict(list)    # absolute path -> targets whose sources list it
        self.closure = {}                     # target -> the targets it links, itself included
        with open(path, encoding="utf-8") as lines:
            for line in lines:
                fields = line.rstrip("\n").split("\t")
                kind, target, rest = fields[0], fields[1], fields[2:]
                if kind == "target":
                    self.folder[target] = rest[1]
                    self.targets_in[rest[1]].append(target)
                elif kind == "source":
                    self.listed_by[os.path.normpath(rest[0])].append(target)
                elif kind == "link":
                    self.closure[target] = set(rest)

    def folder_of(self, path):
        """The nearest folder above path that has targets, relative to src/, or None."""
        folder = os.path.dirname(os.path.relpath(path, self.src))
        while folder and folder not in self.targets_in:
            folder = os.path.dirname(folder)
        return folder or None

    def owners(self, path):
        """The targets a file belongs to: those listing it, else its folder's library (the
        target named after the folder), else every target of its folder."""
        listed = self.listed_by.get(os.path.normpath(path))
        if listed:
            return listed
        folder = self.folder_of(path)
        if folder is None:
            return []
        targets = self.targets_in[folder]
        return [folder] if folder in targets else targets


def source_files(src):
    for root, dirs, files in os.walk(src):
        dirs.sort()
        for name in sorted(files):
            if os.path.splitext(name)[1] in SOURCE_SUFFIXES:
                yield os.path.join(root, name)


def main(argv):
    if len(argv) != 3:
        sys.exit(__doc__.strip().splitlines()[-1])
    layers_file, src = argv[1], os.path.abspath(argv[2])
    if not os.path.exists(layers_file):
        sys.exit(f"{layers_file} is missing: run cmake on the build tree again")
    graph = Graph(layers_file, src)
    if not graph.folder:
        sys.exit(f"{layers_file} names no target under {src}")
    folders = {name for name in os.listdir(src) if os.path.isdir(os.path.join(src, name))}
    top = os.path.dirname(src)

    violations = []
    checked = 0
    unlisted = []
    for path in source_files(src):
        shown = os.path.relpath(path, top)
        compiled_by = graph.owners(path)
        if not compiled_by:
            violations.append(f"{shown}: belongs to no target under src/")
            continue
        if os.path.normpath(path) not in graph.listed_by:
            unlisted.append(shown)
        with open(path, encoding="utf-8", errors="replace") as text:
            for number, line in enumerate(text, 1):
                match = QUOTED_INCLUDE.match(line)
                if not match or "/" not in match.group(1):
                    continue
                included = match.group(1)
                if included.split("/", 1)[0] not in folders:
                    continue
                checked += 1
                allowed = graph.owners(os.path.join(src, included))
                lacking = [t for t in compiled_by if not graph.closure.get(t, set()) & set(allowed)]
                if not allowed:
                    violations.append(f'{shown}:{number}: #include "{included}": '
                                      f"src/{os.path.dirname(included)} belongs to no target")
                elif lacking:
                    verb = "does" if len(lacking) == 1 else "do"
                    violations.append(f'{shown}:{number}: #include "{included}": '
                                      f'{" and ".join(lacking)} {verb} not link {" or ".join(allowed)}')

    for shown in unlisted:
        print(f"note: {shown} is in no target's sources; checked as its folder's library")
    for violation in violations:
        print(violation)
    print(f"{checked} includes of a folder under src/ checked against the link closures of "
          f"{len(graph.folder)} targets: {len(violations)} against the rule")
    return 1 if violations else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
