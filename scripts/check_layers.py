#!/usr/bin/env python3
"""Fails when an include runs against the layers.

The layers come from the sdf_layer(NAME DIR [BACKEND] DEPS ...) calls of the CMakeLists.txt
files: a file of a layer may include its own layer's headers and those of the layers it names
in DEPS, and every layer it names must be used by an include (so the link dependencies are the
real ones). A BACKEND layer's platform folders (os/posix, os/win32, ...) are private: only the
same folder and the tests, which look inside backends, include their headers. So are a
layer's internal/ headers: only that layer's own files (its backends among them) and the tests
include them. The window
backends are layers of their own; each has one public header. Folders above the layers (the
tools' programs, benchmarks, fuzz targets, tests, the web reader) follow the table below.

  scripts/check_layers.py [ROOT]      check the tree at ROOT (default: this checkout)
  scripts/check_layers.py --self-test plant wrong includes in a throw-away copy and expect
                                      each to be caught, then check this checkout
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOURCE_SUFFIXES = (".h", ".hpp", ".c", ".cc", ".cpp")
PLATFORMS = ("posix", "win32", "wasm")
# The window backends are layers of their own; these are the headers others may include.
PUBLIC_BACKEND_HEADERS = {"toolkit/win32/win32_toolkit.h", "toolkit/headless/headless.h"}
WINDOW_BACKENDS = ("toolkit/win32", "toolkit/headless")
# Folders above the layers, and the top folders each must never include.
UPPER_FOLDERS = {
    "tools": ("toolkit", "ui", "app", "tests", "bench", "fuzz", "web", "maker"),
    "maker": ("app", "tests", "bench", "fuzz", "web"),
    "bench": ("toolkit", "ui", "app", "tests", "fuzz", "web", "tools", "maker"),
    "fuzz": ("toolkit", "ui", "app", "tests", "bench", "web", "tools", "maker"),
    "web": ("toolkit", "ui", "app", "tests", "bench", "fuzz", "tools", "maker", "packing"),
    # The maker page, like the maker window, packs with sdfpack's code; the reader page does not.
    "web/maker": ("toolkit", "ui", "app", "tests", "bench", "fuzz", "maker"),
    "tests": ("bench", "fuzz", "web"),
}
# Inside tests: support below unit below native and win32.
TEST_ORDER = ["tests/support", "tests/unit", "tests/native", "tests/win32", "tests/e2e"]
# The decryptor's entry is the program, not part of its layer: it picks the window backend.
PROGRAM_ENTRIES = ("app/main.cpp", "app/exe/")

LAYER_CALL = re.compile(r"sdf_layer\(\s*(\w+)\s+([^\s)]+)([^)]*)\)", re.S)
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def tracked_files(root):
    try:
        out = subprocess.run(["git", "-C", root, "ls-files", "-co", "--exclude-standard"],
                             check=True, capture_output=True, text=True).stdout
        return [f for f in out.splitlines() if not f.startswith("build/")]
    except (OSError, subprocess.CalledProcessError):
        found = []
        for base, dirs, files in os.walk(root):
            dirs[:] = [d for d in dirs if d not in ("build", ".git")]
            found += [os.path.relpath(os.path.join(base, f), root) for f in files]
        return found


def read_layers(root, files):
    """name -> (folder, backend, deps)"""
    layers = {}
    for cmake in (f for f in files if os.path.basename(f) == "CMakeLists.txt"):
        folder = os.path.dirname(cmake)
        with open(os.path.join(root, cmake), encoding="utf-8") as handle:
            text = re.sub(r"#.*", "", handle.read())
        for name, directory, rest in LAYER_CALL.findall(text):
            directory = directory.replace("${CMAKE_CURRENT_SOURCE_DIR}", folder).strip("/")
            words = rest.split()
            deps = words[words.index("DEPS") + 1:] if "DEPS" in words else []
            layers[name] = (os.path.normpath(directory),
                            "BACKEND" in words,
                            [d for d in deps if d.startswith("sdf_")])
    return layers


def owner(path, layers):
    """The layer a file belongs to: the deepest layer folder holding it."""
    best = None
    for name, (folder, _, _) in layers.items():
        if path.startswith(folder + "/") and (best is None or len(folder) > len(layers[best][0])):
            best = name
    return best


def private_folder(path, layers):
    """The folder whose private header this is (a backend's, or the layer's of internal/), or None."""
    if "/internal/" in path:
        return path.split("/internal/", 1)[0]
    for folder, backend, _ in layers.values():
        for platform in PLATFORMS:
            if backend and path.startswith(f"{folder}/{platform}/"):
                return f"{folder}/{platform}"
    for folder in WINDOW_BACKENDS:
        if path.startswith(folder + "/") and path not in PUBLIC_BACKEND_HEADERS:
            return folder
    return None


def check(root):
    files = tracked_files(root)
    layers = read_layers(root, files)
    tops = {f.split("/", 1)[0] for f in files if "/" in f}
    faults = []
    used = {name: set() for name in layers}
    for path in sorted(f for f in files if f.endswith(SOURCE_SUFFIXES)):
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as handle:
            includes = INCLUDE.findall(handle.read())
        mine = None if path.startswith(PROGRAM_ENTRIES) else owner(path, layers)
        top = "web/maker" if path.startswith("web/maker/") else path.split("/", 1)[0]
        for header in includes:
            if header.split("/", 1)[0] not in tops:
                continue
            where = f"{path}: includes {header}"
            private = private_folder(header, layers)
            if private and not path.startswith(private + "/") and top != "tests":
                faults.append(f"{where}, private to {private}/")
                continue
            theirs = owner(header, layers)
            if mine is not None:
                if theirs is None:
                    faults.append(f"{where}, which lies above every layer")
                elif theirs != mine and theirs not in layers[mine][2]:
                    faults.append(f"{where}: {mine} does not depend on {theirs}")
                elif theirs != mine:
                    used[mine].add(theirs)
            elif top in UPPER_FOLDERS and header.split("/", 1)[0] in UPPER_FOLDERS[top]:
                faults.append(f"{where}: {top}/ must not reach {header.split('/', 1)[0]}/")
            elif top == "tests" and path.rsplit("/", 1)[0] in TEST_ORDER:
                low = TEST_ORDER.index(path.rsplit("/", 1)[0])
                target = header.rsplit("/", 1)[0]
                if target in TEST_ORDER and TEST_ORDER.index(target) > low:
                    faults.append(f"{where}: {target}/ lies above {TEST_ORDER[low]}/")
    for name, (folder, _, deps) in sorted(layers.items()):
        for dep in deps:
            if dep in layers and dep not in used[name]:
                faults.append(f"{folder}/CMakeLists.txt: {name} depends on {dep} "
                              "but includes none of its headers")
    return faults


def plant(root, path, line):
    with open(os.path.join(root, path), "a", encoding="utf-8") as handle:
        handle.write(f'\n#include "{line}"\n')


def self_test():
    plants = [
        ("package/body.cpp", "app/form.h", "a lower layer including a higher one"),
        ("ui/window.cpp", "toolkit/win32/backend.h", "a window backend's private header"),
        ("extract/extraction.cpp", "os/posix/native_path.h", "a platform backend's header"),
        ("extract/extraction.cpp", "os/internal/open_mode.h", "a lower layer's internal header"),
        ("tools/sdfx/main.cpp", "extract/internal/entry_copy.h", "a tool including the engine's internal header"),
        ("tools/sdfx/main.cpp", "ui/texts.h", "a tool reaching the window"),
        ("web/glue/exports.cpp", "packing/writer.h", "the reader page reaching the packing"),
        ("tests/support/temp_folder.cpp", "tests/native/tool_run.h", "support above the native tests"),
    ]
    ok = True
    files = tracked_files(HERE)
    for path, header, what in plants:
        with tempfile.TemporaryDirectory() as copy:
            for f in files:
                if os.path.isfile(os.path.join(HERE, f)):
                    os.makedirs(os.path.join(copy, os.path.dirname(f)), exist_ok=True)
                    shutil.copy(os.path.join(HERE, f), os.path.join(copy, f))
            plant(copy, path, header)
            caught = [f for f in check(copy) if f.startswith(f"{path}: includes {header}")]
            print(("caught  " if caught else "MISSED  ") + what)
            ok = ok and bool(caught)
    return ok


def main(argv):
    if argv[1:] == ["--self-test"]:
        if not self_test():
            return 1
        argv = argv[:1]
    root = argv[1] if len(argv) > 1 else HERE
    faults = check(root)
    for fault in faults:
        print(fault)
    print(f"layers: {len(faults)} fault(s)" if faults else "layers: every include keeps to them")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
