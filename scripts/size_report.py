#!/usr/bin/env python3
"""What fills a program: the bytes each library and object adds, from the linker's map.

  python3 scripts/size_report.py build/windows/app/sdfdecrypt.map [--objects] [--top N]

Counts the input sections the linker placed in the loaded output sections (code, data,
unwind tables, imports); zero-initialised data takes no room in the file and is left out.
"""
import argparse
import collections
import re
import sys

LOADED = {".text", ".data", ".rdata", ".pdata", ".xdata", ".idata", ".CRT", ".tls", ".rsrc"}
OUTPUT = re.compile(r"^(\.\S+)\s+0x[0-9a-f]+\s+0x[0-9a-f]+")
INPUT = re.compile(r"^\s+(\S+)?\s*0x([0-9a-f]{8,16})\s+0x([0-9a-f]+)\s+(\S.*)$")
MEMBER = re.compile(r"^(?:.*/)?([^/(]+)\((.+)\)$")


def contributions(lines):
    """(output section, input file, size) for every placed input section."""
    section = None
    in_map = False
    for line in lines:
        line = line.rstrip("\n")
        if line.startswith("Linker script and memory map"):
            in_map = True
            continue
        if not in_map:
            continue
        output = OUTPUT.match(line)
        if output:
            section = output.group(1)
            continue
        found = INPUT.match(line)
        if found and section in LOADED:
            size = int(found.group(3), 16)
            if size:
                yield section, found.group(4).strip(), size


def owner(path, objects):
    member = MEMBER.match(path)
    if not member:
        return path.rsplit("/", 1)[-1]
    archive, obj = member.groups()
    return f"{archive}({obj})" if objects else archive


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("map")
    parser.add_argument("--objects", action="store_true", help="one line per object, not per library")
    parser.add_argument("--top", type=int, default=15)
    args = parser.parse_args(argv)
    with open(args.map, encoding="utf-8", errors="replace") as f:
        parts = list(contributions(f))
    by_owner = collections.Counter()
    by_section = collections.Counter()
    for section, path, size in parts:
        by_owner[owner(path, args.objects)] += size
        by_section[section] += size
    total = sum(by_owner.values())
    print(f"{total:8d}  placed in loaded sections")
    print("  " + "  ".join(f"{name} {size}" for name, size in by_section.most_common()))
    for name, size in by_owner.most_common(args.top):
        print(f"{size:8d}  {100 * size / total:5.1f}%  {name}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
