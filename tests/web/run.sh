#!/usr/bin/env bash
# The browser reader in headless Chromium: builds the page (web preset) and the native tools
# that make its packages, then runs the cases of tests/web/run.py. Screenshots stay in
# build/web-artifacts/. The browser, its driver and the static server end with the script.
#
#   tests/web/run.sh [CASE...]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$here"
jobs=${SDF_JOBS:-$(nproc)}

bash scripts/web-build.sh >/dev/null
cmake --preset native >/dev/null
cmake --build --preset native -j"$jobs" --target sdfpack sdf_web_fixtures sdf_stand_in_decryptor >/dev/null

fixtures=$here/build/web-fixtures
rm -rf "$fixtures" && mkdir -p "$fixtures"
build/native/tests/sdf_web_fixtures "$fixtures"
build/native/tests/sdf_stand_in_decryptor "$fixtures/decryptor.exe"
echo "page: $(stat -c %s build/web/sdf-reader.html) bytes with its WebAssembly"
exec python3 tests/web/run.py build/web/sdf-reader.html build/native/tools/sdfpack/sdfpack \
  "$fixtures" build/web-artifacts "$@"
