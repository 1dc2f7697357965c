#!/usr/bin/env python3
"""What fills a program: the bytes each library and object adds, from lld's link map.

  python3 scripts/size_report.py build/windows/app/sdfdecrypt.map [--objects] [--top N]

Counts the input sections the linker placed in the file (code, data, unwind tables, imports);
zero-initialised data takes no room in the file and is left out. lld's map names an archive's
member without its archive, so the members are looked up in the archives of the build (the
.a files under the map's build folder) and of the cross compiler.
"""
import argparse
import collections
import glob
import os
import re
import subprocess
import sys

# "00001000 00000510    16         crt2.o:(.text)": an input section, 8 columns in.
INPUT = re.compile(r"^[0-9a-f]+ ([0-9a-f]+) +\d+ {9}(\S.*):\((\S+)\)$")
UNLOADED = (".bss", "COMMON", ".tls$ZZZ")
# Members of an import library: libkernel32s01152.o, libntdllh.o, libntdllt.o.
IMPORT_STUB = re.compile(r"^lib(\w+?)(?:s\d+|h|t)\.o$")
COMPILER = "x86_64-w64-mingw32-g++-win32"
RUNTIME = ["libstdc++.a", "libgcc.a", "libgcc_eh.a", "libmingw32.a", "libmingwex.a", "libmsvcrt.a"]


def contributions(lines):
    """(section kind, input file, size) for every input section placed in the file."""
    for line in lines:
        found = INPUT.match(line.rstrip("\n"))
        if not found:
            continue
        size, path, section = int(found.group(1), 16), found.group(2), found.group(3)
        if size and not section.startswith(UNLOADED):
            yield "." + re.split(r"[.$]", section[1:], 1)[0], path, size  # .text$f: .text


def members(archive):
    """The member names of a GNU or BSD archive."""
    with open(archive, "rb") as f:
        data = f.read()
    if not data.startswith(b"!<arch>\n"):
        return []
    names, long_names, at = [], b"", 8
    while at + 60 <= len(data):
        header = data[at:at + 60]
        name, size = header[:16].rstrip(b" "), int(header[48:58])
        body = data[at + 60:at + 60 + size]
        if name == b"//":
            long_names = body
        elif name.startswith(b"/") and name[1:].isdigit():
            start = int(name[1:])
            names.append(long_names[start:long_names.index(b"/\n", start)].decode())
        elif name not in (b"/", b"/SYM64/", b"__.SYMDEF"):
            names.append(name.rstrip(b"/").decode())
        at += 60 + size + (size & 1)
    return names


def archives_of(map_path):
    """The build's archives (beside the map or in the decryptor's own build) and the runtime's."""
    folder = os.path.dirname(os.path.abspath(map_path))
    found = []
    for root in (folder, os.path.join(folder, "..", "decryptor")):
        found += glob.glob(os.path.join(root, "**", "*.a"), recursive=True)
    for name in RUNTIME:
        try:
            path = subprocess.run([COMPILER, f"-print-file-name={name}"], capture_output=True,
                                  text=True, check=True).stdout.strip()
        except (OSError, subprocess.CalledProcessError):
            continue
        if os.path.isabs(path):
            found.append(path)
    return found


def archive_table(archives):
    table = {}
    for archive in archives:
        for member in members(archive):
            table.setdefault(member, os.path.basename(archive))
    return table


def owner(path, table, objects):
    name = os.path.basename(path)
    stub = IMPORT_STUB.match(name)
    archive = table.get(name) or (f"lib{stub.group(1)}.a" if stub else None)
    if not archive or path != name:
        return name  # an object given by its path, or one that no archive holds
    return f"{archive}({name})" if objects else archive


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("map")
    parser.add_argument("--objects", action="store_true", help="one line per object, not per library")
    parser.add_argument("--top", type=int, default=15)
    args = parser.parse_args(argv)
    with open(args.map, encoding="utf-8", errors="replace") as f:
        parts = list(contributions(f))
    table = archive_table(archives_of(args.map))
    by_owner = collections.Counter()
    by_section = collections.Counter()
    for section, path, size in parts:
        by_owner[owner(path, table, args.objects)] += size
        by_section[section] += size
    total = sum(by_owner.values())
    print(f"{total:8d}  placed in the file's sections")
    print("  " + "  ".join(f"{name} {size}" for name, size in by_section.most_common()))
    for name, size in by_owner.most_common(args.top):
        print(f"{size:8d}  {100 * size / total:5.1f}%  {name}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
