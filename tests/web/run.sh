#!/usr/bin/env bash
# The browser reader in headless Chromium and headless Firefox ESR: builds the page (web preset)
# and the native tools that make its packages, installs the pinned puppeteer-core (npm ci, no
# browser download), then runs the cases of tests/web/run.py in each engine. Screenshots stay
# in build/web-artifacts/ENGINE/. The browsers and the static server end with the script.
#
#   tests/web/run.sh [CASE...]          SDF_WEB_ENGINES="chromium firefox" by default
# CASEs named maker:NAME are the maker page's (tests/web/maker.py); no CASE runs all of both.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$here"
jobs=${SDF_JOBS:-$(nproc)}

# The maker page carries the Windows decryptor: built here when the windows stage has not run.
decryptor=build/windows/app/sdfdecrypt.exe
if ! [ -f "$decryptor" ]; then
  cmake --preset windows >/dev/null
  cmake --build --preset windows -j"$jobs" --target sdfdecrypt >/dev/null
fi
bash scripts/web-build.sh >/dev/null
cmake --preset native >/dev/null
cmake --build --preset native -j"$jobs" --target sdfpack sdfx sdf_web_fixtures sdf_stand_in_decryptor >/dev/null
# Installed again only when the lock file is newer than the last install.
if ! [ tests/web/node_modules/.package-lock.json -nt tests/web/package-lock.json ]; then
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
fi

fixtures=$here/build/web-fixtures
rm -rf "$fixtures" && mkdir -p "$fixtures"
build/native/tests/sdf_web_fixtures "$fixtures"
build/native/tests/sdf_stand_in_decryptor "$fixtures/decryptor.exe"
echo "page: $(stat -c %s build/web/sdf-reader.html) bytes with its WebAssembly"
echo "maker page: $(stat -c %s build/web/sdf-maker.html) bytes with its WebAssembly and the decryptor"
reader_cases=() maker_cases=()
for name in "$@"; do
  case $name in
    maker:*) maker_cases+=("${name#maker:}") ;;
    *) reader_cases+=("$name") ;;
  esac
done
failed=0
for engine in ${SDF_WEB_ENGINES:-chromium firefox}; do
  if [ $# -eq 0 ] || [ ${#reader_cases[@]} -gt 0 ]; then
    python3 tests/web/run.py "$engine" build/web/sdf-reader.html build/native/tools/sdfpack/sdfpack \
      "$fixtures" "build/web-artifacts/$engine" "${reader_cases[@]}" || failed=1
  fi
  if [ $# -eq 0 ] || [ ${#maker_cases[@]} -gt 0 ]; then
    python3 tests/web/maker.py "$engine" build/web/sdf-maker.html build/web/sdf-reader.html \
      build/native/tools/sdfpack/sdfpack build/native/tools/sdfx/sdfx "$decryptor" \
      "build/web-artifacts/$engine" "${maker_cases[@]}" || failed=1
  fi
done
exit "$failed"
