#!/usr/bin/env bash
# Builds the browser pages: zlib from Debian's source package, then the web preset (the core
# compiled to WebAssembly by Debian's emscripten). The reader is build/web/sdf-reader.html; the
# maker, build/web/sdf-maker.html, carries the Windows build's decryptor (build the windows
# preset first; without it the maker's build stops and says so, the reader is built anyway).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"
jobs=${SDF_JOBS:-$(nproc)}
bash scripts/zlib-source.sh
# emscripten's JavaScript optimiser needs acorn, which Debian keeps in its node folder.
export NODE_PATH=/usr/share/nodejs
cmake --preset web >/dev/null
cmake --build --preset web -j"$jobs"
ls -l build/web/sdf-reader.html
cmake --build --preset web -j"$jobs" --target sdf_maker_page
ls -l build/web/sdf-maker.html
