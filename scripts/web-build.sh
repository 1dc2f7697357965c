#!/usr/bin/env bash
# Builds the browser reader: zlib from Debian's source package, then the web preset (the core
# compiled to WebAssembly by Debian's emscripten). The page is build/web/sdf-reader.html.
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
