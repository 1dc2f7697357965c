#!/usr/bin/env bash
# Builds the tools and the decryptor, packs a demo package and starts it.
# First version: builds the native tools and the Windows build; packing and starting follow
# once sdfpack exists.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"
jobs=${SDF_JOBS:-$(nproc)}
[ "$jobs" -gt 16 ] && jobs=16

bash scripts/deps.sh
for preset in native windows; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$jobs"
done

sdfpack=$(find build/native/tools -type f -name sdfpack -perm -u+x 2>/dev/null | head -n 1)
if [ -z "$sdfpack" ]; then
  echo
  echo "Built: the core libraries and tests (build/native, build/windows)."
  echo "Not there yet: sdfpack, so no demo package can be made and nothing is started."
  exit 1
fi
echo "sdfpack is built ($sdfpack), but packing and starting the demo are not written yet." >&2
exit 1
