#!/usr/bin/env bash
# Start-up of the decryptor under Wine: from starting the program to its window painted, for a
# package with a 1 MiB picture against the same program with a package without one, in one run,
# alternating, warm (the prefix's wineserver stays up). Also prints the program's size.
#
#   bench/startup.sh [ROUNDS]    (default 7; the median of each is printed)
set -uo pipefail
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../tests/e2e/lib.sh"
rounds=${1:-7}

keeper_pid=
finish() {
  [ -n "$keeper_pid" ] && kill "$keeper_pid" 2>/dev/null
  stop_everything
}

# The picture box's top-left corner shows green once the picture is drawn (stretched: the
# picture is larger than the box), and the box's own colour when there is no picture.
make_packages() {
  local in
  in=$(inputs startup_picture)
  # 604 by 579 pixels of noise in 24 bits: 1,049,202 bytes, which deflate cannot shrink.
  convert -size 604x579 xc: +noise Random -fill lime -draw 'rectangle 0,0 79,79' -type TrueColor \
    "BMP3:$in/picture.bmp"
  echo "x" >"$in/x.txt"
  pack startup_picture --picture picture.bmp x.txt || return 1
  in=$(inputs startup_plain)
  echo "x" >"$in/x.txt"
  pack startup_plain x.txt || return 1
  echo "picture: $(stat -c %s "$e2e_work/in/startup_picture/picture.bmp") bytes"
}

# Milliseconds from the start of the program to COLOUR at the picture box's corner; then the
# program is closed with its exit button.
time_start() {
  local name=$1 colour=$2 started elapsed
  started=$(date +%s%N)
  launch "$name"
  drv wait-pixel 449 233 "$colour" 30 || { echo "no paint for $name" >&2; return 1; }
  elapsed=$((($(date +%s%N) - started) / 1000000))
  click_control Button 1
  wait_program 20
  echo "$elapsed"
}

median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

main() {
  mkdir -p "$e2e_work"
  cmake --build "$e2e_root/build/native" --target sdfpack -j"${SDF_JOBS:-$(nproc)}" >/dev/null &&
    cmake --build "$e2e_root/build/windows" --target sdfdecrypt e2e_driver -j"${SDF_JOBS:-$(nproc)}" >/dev/null || exit 1
  trap finish EXIT
  start_display && prepare_prefix && make_packages || exit 1
  echo "sdfdecrypt.exe: $(stat -c %s "$decryptor") bytes (stripped)"
  # Keeps the wineserver up between the starts, so that each one is a warm start.
  timeout 600 wine "$driver_exe" wait-window "no such window" 600 >/dev/null 2>&1 &
  keeper_pid=$!
  time_start startup_plain C0DCC0 >/dev/null  # the first start loads Wine's own DLLs
  local i with=() without=()
  for i in $(seq "$rounds"); do
    with+=("$(time_start startup_picture 00FF00)") || exit 1
    without+=("$(time_start startup_plain C0DCC0)") || exit 1
  done
  local a b
  a=$(printf '%s\n' "${with[@]}" | median)
  b=$(printf '%s\n' "${without[@]}" | median)
  echo "start to painted window, median of $rounds: with the 1 MiB picture $a ms," \
    "without a picture $b ms, difference $((a - b)) ms"
  echo "  with:    ${with[*]}"
  echo "  without: ${without[*]}"
}

main "$@"
