#!/usr/bin/env bash
# Builds the Windows and the native presets and makes the packages of both with CPack:
# build/packages/sdf-tools_VERSION_amd64.deb (Linux tools, decryptor, man pages, completions)
# and build/packages/sdf-tools-VERSION-windows-x86_64.zip (sdfpack.exe, sdfx.exe, README).
# The Windows build comes first: the native install ships its decryptor.
#
#   SDF_JOBS=N   parallel build jobs (default: the processor count, at most 16)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"
jobs=${SDF_JOBS:-$(nproc)}
[ "$jobs" -gt 16 ] && jobs=16

bash scripts/deps.sh
for preset in windows native; do
  cmake --preset "$preset" >/dev/null
  # The native build also writes the man pages and completions it installs.
  docs=$([ "$preset" = native ] && echo sdf_tool_docs || true)
  cmake --build --preset "$preset" -j"$jobs" --target sdfpack sdfx sdfdecrypt $docs 2>/dev/null ||
    cmake --build --preset "$preset" -j"$jobs" --target sdfpack sdfx $docs
done
mkdir -p build/packages
(cd build/windows && cpack -G ZIP -B "$here/build/packages" >/dev/null)
(cd build/native && cpack -G DEB -B "$here/build/packages" >/dev/null)
rm -rf build/packages/_CPack_Packages
ls -1 build/packages/*.deb build/packages/*.zip
