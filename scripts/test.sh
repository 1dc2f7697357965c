#!/usr/bin/env bash
# The whole test suite: the layer check, the native, sanitized and Windows builds, each built
# and run through CTest (the Windows one under Wine), the threaded tests under ThreadSanitizer,
# then the fuzz and end-to-end scripts and the browser reader's tests in headless Chromium and
# headless Firefox ESR.
# Every stage runs even after a failure; the exit code is non-zero when any stage failed.
#
#   SDF_JOBS=N   parallel build and test jobs (default: the processor count, at most 16)
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here" || exit 1

jobs=${SDF_JOBS:-$(nproc)}
[ "$jobs" -gt 16 ] && jobs=16
export SDF_JOBS=$jobs

# One Wine prefix for every Windows stage; only its own wineserver is ended at the exit.
export WINEPREFIX=$here/build/wineprefix
end_wine() { wineserver -k 2>/dev/null || true; }
trap end_wine EXIT

bash scripts/deps.sh || exit 1

results=()
failed=0
stage() {
  local name=$1 started=$SECONDS
  shift
  echo
  echo "=== $name"
  if "$@"; then
    results+=("passed  $(printf '%4d' $((SECONDS - started)))s  $name")
  else
    results+=("FAILED  $(printf '%4d' $((SECONDS - started)))s  $name")
    failed=1
  fi
}

preset() {
  local name=$1
  cmake --preset "$name" >/dev/null &&
    cmake --build --preset "$name" -j"$jobs" &&
    ctest --preset "$name" -j"$jobs" --timeout 900
}

# The tests that start threads, under ThreadSanitizer: the engine and sdfx's run with workers,
# the tools' ordered jobs, sdfx's extraction and its signals.
threaded_under_tsan() {
  cmake --preset tsan >/dev/null &&
    cmake --build --preset tsan -j"$jobs" --target sdf_unit_tests sdf_native_tests sdfx sdfpack &&
    build/tsan/tests/sdf_unit_tests --gtest_brief=1 \
      --gtest_filter='*StreamedWithWorkers*:OrderedJobsTest.*:ParallelRunTest.*' &&
    build/tsan/tests/sdf_native_tests --gtest_brief=1 --gtest_filter='SdfxExtractTest.*:SdfxBodyWalkTest.*'
}

stage "layers" python3 scripts/check_layers.py --self-test
stage "native build and tests" preset native
stage "asan build and tests" preset asan
stage "threaded tests under ThreadSanitizer" threaded_under_tsan
stage "windows build and tests under Wine" preset windows
stage "install and packages" bash tests/package/run.sh
stage "fuzz" bash scripts/fuzz.sh
stage "end-to-end under Wine and Xvfb" bash tests/e2e/run.sh
stage "browser reader in headless Chromium and Firefox ESR" bash tests/web/run.sh

echo
echo "=== summary"
printf '%s\n' "${results[@]}"
exit "$failed"
