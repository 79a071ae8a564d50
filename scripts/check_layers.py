#!/usr/bin/env python3
"""The layer check: every project include in src/ names its folder, and no library includes a
header of, or links, a library it may not use. Which library a file belongs to comes from the
source lists of the CMakeLists.txt files, so two libraries in one folder (ui and pictures, report
and its preview) are told apart. Exit 0 when all is well, 1 with one line per fault otherwise.

Usage: scripts/check_layers.py [SOURCE_ROOT]"""

import os
import re
import sys

# Which project libraries each library may use directly; what those may use is allowed too.
# docs/architecture.md shows the same table in words: change both together.
MAY_USE = {
    "kv450_station": [],
    "kv450_codepage": [],
    "kv450_link": ["kv450_codepage", "kv450_station"],
    "kv450_lang": ["kv450_codepage"],
    "kv450_device": ["kv450_lang", "kv450_station"],
    "kv450_sim": ["kv450_link", "kv450_station"],
    "kv450_ops": ["kv450_link", "kv450_device", "kv450_lang", "kv450_sim"],
    "kv450_archive": ["kv450_ops", "kv450_device", "kv450_lang"],
    "kv450_fleet": ["kv450_ops", "kv450_archive", "kv450_link"],
    "kv450_pictures": ["kv450_device"],
    "kv450_ui": ["kv450_ops", "kv450_device", "kv450_lang", "kv450_pictures"],
    "kv450_report": ["kv450_pictures", "kv450_device", "kv450_lang"],
    "kv450_report_preview": ["kv450_report", "kv450_ui"],
    "kv450_cards": ["kv450_ui"],
    "kv450_diagnostics": ["kv450_ui", "kv450_report_preview"],
    "kv450_history": ["kv450_ui", "kv450_archive"],
    "kv450_fleetui": ["kv450_ui", "kv450_fleet"],
    "kv450_workspace": ["kv450_cards", "kv450_diagnostics"],
    "kv450_shell": ["kv450_workspace", "kv450_history", "kv450_fleetui", "kv450_sim"],
    "kv450config": ["kv450_shell"],
    "kv450ctl": ["kv450_ops", "kv450_archive", "kv450_fleet", "kv450_report", "kv450_sim"],
    "kv450sim": ["kv450_sim"],
}

TARGET_RE = re.compile(r"\badd_(library|executable)\(\s*([\w-]+)([^)]*)\)", re.S)
LINK_RE = re.compile(r"\btarget_link_libraries\(\s*([\w-]+)([^)]*)\)", re.S)
INCLUDE_RE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def closure(name, seen=None):
    seen = set() if seen is None else seen
    for used in MAY_USE.get(name, []):
        if used not in seen:
            seen.add(used)
            closure(used, seen)
    return seen


def strip_comments(text):
    return "\n".join(line.split("#", 1)[0] for line in text.splitlines())


def read_targets(src):
    """{relative path of a source file: target}, {target: [(linked target, line)]}"""
    owner, links = {}, {}
    for folder in sorted(os.listdir(src)):
        cmake = os.path.join(src, folder, "CMakeLists.txt")
        if not os.path.isfile(cmake):
            continue
        text = strip_comments(open(cmake, encoding="utf-8").read())
        for match in TARGET_RE.finditer(text):
            target = match.group(2)
            for word in match.group(3).split():
                if word.endswith((".h", ".cpp")):
                    owner[os.path.join(folder, word)] = target
        for match in LINK_RE.finditer(text):
            line = text[: match.start()].count("\n") + 1
            for word in match.group(2).split():
                if word.startswith("kv450"):
                    links.setdefault(match.group(1), []).append((word, f"src/{folder}/CMakeLists.txt:{line}"))
    return owner, links


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    src = os.path.join(root, "src")
    owner, links = read_targets(src)
    faults = []

    for target, linked in sorted(links.items()):
        if target not in MAY_USE:
            faults.append(f"src: {target} is a library the layer table does not know; "
                          "add it to scripts/check_layers.py")
            continue
        allowed = closure(target)
        for used, where in linked:
            if used not in allowed:
                faults.append(f"{where}: {target} links {used}, which it may not use "
                              f"(it may use {', '.join(MAY_USE[target]) or 'nothing'})")

    for path, target in sorted(owner.items()):
        full = os.path.join(src, path)
        if not os.path.isfile(full):
            faults.append(f"src/{path}: listed in CMakeLists.txt but missing")
            continue
        allowed = closure(target) | {target}
        for number, line in enumerate(open(full, encoding="utf-8"), 1):
            match = INCLUDE_RE.match(line)
            if not match:
                continue
            header = match.group(1)
            where = f"src/{path}:{number}"
            if "/" not in header:
                faults.append(f'{where}: #include "{header}" names no folder '
                              '(write "folder/Header.h")')
                continue
            if header.startswith(("./", "../")):
                faults.append(f'{where}: #include "{header}" climbs folders')
                continue
            used = owner.get(header)
            if used is None:
                if not os.path.isfile(os.path.join(src, header)):
                    faults.append(f'{where}: #include "{header}" is no header of src/')
                else:
                    faults.append(f'{where}: #include "{header}" belongs to no library '
                                  "(list it in its CMakeLists.txt)")
                continue
            if used not in allowed:
                faults.append(f'{where}: #include "{header}" runs up a layer: {target} may '
                              f"not use {used} (it may use {', '.join(MAY_USE.get(target, [])) or 'nothing'})")

    for path in sorted(set(_all_sources(src)) - set(owner)):
        faults.append(f"src/{path}: in no library's source list")

    for fault in faults:
        print(fault)
    if faults:
        print(f"layer check: {len(faults)} faults")
        return 1
    print(f"layer check: {len(owner)} files of {len(MAY_USE)} targets, no include runs up a layer")
    return 0


def _all_sources(src):
    for dirpath, _, files in os.walk(src):
        for name in files:
            if name.endswith((".h", ".cpp")):
                yield os.path.relpath(os.path.join(dirpath, name), src)


if __name__ == "__main__":
    sys.exit(main())
