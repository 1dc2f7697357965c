#!/usr/bin/env bash
# Builds the fuzz preset, replays each target's seed corpus, then fuzzes each target for
# FUZZ_SECONDS (30) seconds. Exits non-zero when an input crashes; the input is kept as
# build/fuzz/crash-<target>-* (add it to fuzz/corpus/<target>/ once fixed).
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v clang++ >/dev/null; then
  if [ "$(id -u)" = 0 ]; then
    apt-get install -y clang
  else
    echo "clang is needed: apt-get install -y clang" >&2
    exit 1
  fi
fi

seconds="${FUZZ_SECONDS:-30}"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"${SDF_JOBS:-$(nproc)}"

for target in trailer entries paths; do
  binary="build/fuzz/fuzz/fuzz_${target}"
  seeds="fuzz/corpus/${target}"
  work="build/fuzz/work-${target}"
  mkdir -p "$work"
  echo "== ${target}: replaying $(ls "$seeds" | wc -l) seeds"
  "$binary" -runs=0 "$seeds"
  echo "== ${target}: fuzzing ${seconds}s"
  "$binary" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="build/fuzz/crash-${target}-" -print_final_stats=1 "$work" "$seeds"
done
echo "fuzzing: no crash"
