#!/usr/bin/env bash
# The decryptor's run as a user starts it, against `sdfx.exe extract` on the same package, both
# under the same Wine prefix on a private Xvfb display, in one run on two sets:
#   small  SDF_BENCH_FILES (2000) files of 1 to 64 KiB in folders of 100, half random, half text
#   large  one entry of SDF_BENCH_MIB (256) MiB, half random, half compressible text
# SDF_BENCH_RUNS (3) rounds; in each, the two sides run once, the first of a round moving on by
# one each round. The window's run is timed from the Enter on OK to the end of the process (the
# folder view it asks for included), sdfx.exe as a whole process (its start included). Every
# output is compared with the source. Prints each side's median and range and the ratio
# window / sdfx per set: the median of the rounds' ratios, with their range, against the targets
# (1.5 on the small set, 1.4 on the large one), and the machine's load around the measuring.
#
#   bench/window_run.sh
set -uo pipefail
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../tests/e2e/lib.sh"
# shellcheck source=bench/stats.sh
source "$e2e_root/bench/stats.sh"
count=${SDF_BENCH_FILES:-2000}
mib=${SDF_BENCH_MIB:-256}
runs=${SDF_BENCH_RUNS:-3}
jobs=${SDF_JOBS:-4}
sdfx_exe=$e2e_root/build/windows/tools/sdfx/sdfx.exe
data_maker=$e2e_root/build/native/bench/extract/sdf_extract_bench
out_windows='C:\bench\out'
out=$WINEPREFIX/drive_c/bench/out

build() {
  local preset
  for preset in native windows; do
    [ -f "$e2e_root/build/$preset/CMakeCache.txt" ] || cmake --preset "$preset" >/dev/null || return 1
  done
  cmake --build "$e2e_root/build/native" --target sdfpack sdf_extract_bench -j"$jobs" >/dev/null &&
    cmake --build "$e2e_root/build/windows" --target sdfdecrypt sdfx e2e_driver -j"$jobs" >/dev/null
}

make_sets() {
  local in
  in=$(inputs bench_small)
  "$data_maker" make-small "$in/tree" "$count" || return 1
  pack bench_small tree || return 1
  in=$(inputs bench_large)
  "$data_maker" make-mixed "$in/big.bin" "$mib" || return 1
  pack bench_large big.bin
}

now_ns() { date +%s%N; }

# One run of a side on a set into a fresh output folder, checked; appends its seconds to
# $e2e_work/times.SET.SIDE.
run_side() { # side set input
  local side=$1 set=$2 input=$3 start took
  fresh_wine
  rm -rf "$out" && mkdir -p "$out" && sync
  case $side in
    sdfx)
      drv temp-folder >/dev/null  # the prefix's server up, as for the window's run below
      start=$(now_ns)
      timeout 600 wine "$sdfx_exe" extract --password-file "$(winepath -w "$e2e_work/password")" \
        "C:\\e2e\\bench_$set\\bench_$set.exe" -o "$out_windows" >"$e2e_work/sdfx.log" 2>&1 ||
        { echo "sdfx.exe failed on the $set set: $(tail -1 "$e2e_work/sdfx.log")" >&2; return 1; }
      ;;
    window)
      launch "bench_$set"
      wait_window "$main_caption" || return 1
      fill_in "$out_windows"
      # The key without press's pause, and the end as it happens: wait_program looks only
      # every tenth of a second, a twentieth of a small run. launch's limit ends a hung run.
      start=$(now_ns)
      xdotool key Return
      program_status=0
      wait "$program_pid" || program_status=$?
      [ "$program_status" = 0 ] || { echo "the window's run did not end ($program_status)" >&2; return 1; }
      ;;
  esac
  took=$(($(now_ns) - start))
  diff -rq "$e2e_work/in/bench_$set/$input" "$out/$input" >/dev/null ||
    { echo "$side: wrong output on the $set set" >&2; return 1; }
  awk -v t="$took" 'BEGIN { printf "%.3f\n", t / 1e9 }' >>"$e2e_work/times.$set.$side"
}

measure() { # set input
  local set=$1 input=$2 round k sides=(window sdfx)
  rm -f "$e2e_work/times.$set."*
  for round in $(seq 0 $((runs - 1))); do
    for k in 0 1; do
      run_side "${sides[(k + round) % 2]}" "$set" "$input" ||
        { echo "${case_errors[*]}" >&2; return 1; }
    done
  done
}

report() { # set
  local set=$1 side med lo hi
  for side in window sdfx; do
    read -r med lo hi <<<"$(spread "$(cat "$e2e_work/times.$set.$side")")"
    printf '%-6s %-7s %8.3f  [%.3f-%.3f]\n' "$set" "$side" "$med" "$lo" "$hi"
  done
}

ratio() { # set target
  local med lo hi
  read -r med lo hi <<<"$(paired_ratio "$(cat "$e2e_work/times.$1.window")" \
    "$(cat "$e2e_work/times.$1.sdfx")")"
  awk -v s="$1" -v m="$med" -v a="$lo" -v b="$hi" -v t="$2" 'BEGIN {
    printf "%-6s window / sdfx.exe %6.2f [%.2f-%.2f] (target <= %.2f) %s\n", s, m, a, b, t,
      m <= t ? "met" : "MISSED" }'
}

main() {
  mkdir -p "$e2e_work"
  build || { echo "the build failed" >&2; exit 1; }
  trap 'rm -rf "$out"; stop_everything' EXIT
  start_display && prepare_prefix || exit 1
  echo "making and packing the sets: $count small files, one of $mib MiB" >&2
  make_sets || { echo "${case_errors[*]}" >&2; exit 1; }
  echo "measuring: $runs rounds" >&2
  local load_before
  load_before=$(cut -d' ' -f1-3 /proc/loadavg)
  measure small tree || exit 1
  measure large big.bin || exit 1
  echo "seconds: median [min-max] of $runs runs; load average $load_before before, $(cut -d' ' -f1-3 /proc/loadavg) after"
  report small
  report large
  echo
  ratio small 1.5
  ratio large 1.4
}

main "$@"
