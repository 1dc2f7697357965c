# shellcheck shell=bash
# Entries that sdfpack deflates in chunks on several threads, at sizes around the chunk's
# (1 MiB): sdfpack.exe makes the same bytes on one thread and on eight as the Linux sdfpack on
# two, and the decryptor inflates every entry byte-equal. Sourced after lib.sh and cases.sh.

# chunk_files FOLDER: the table of sizes, text that deflates and random bytes that do not.
chunk_files() {
  local chunk=$((1 << 20)) size name
  mkdir -p "$1"
  : >"$1/empty.txt"
  printf x >"$1/one.txt"
  for size in $((chunk - 1)) $chunk $((chunk + 1)) $((3 * chunk + chunk / 2)); do
    seq 1 1000000 | head -c "$size" >"$1/text-$size.txt"
  done
  head -c 5000 /dev/urandom >"$1/random-small.bin"
  head -c $((2 * chunk + 1)) /dev/urandom >"$1/random-chunks.bin"
  { head -c "$chunk" /dev/urandom; seq 1 1000000 | head -c $((2 * chunk)); } >"$1/random-then-text.bin"
}

case_chunk_boundaries() {
  local in threads made linux=$e2e_work/chunk_boundaries_linux.exe
  in=$(inputs chunk_boundaries)
  chunk_files "$in/chunks"
  pack chunk_boundaries --weak-password --title chunks --threads 2 chunks || return
  made=$WINEPREFIX/drive_c/e2e/chunk_boundaries/chunk_boundaries.exe
  cp "$made" "$linux"
  for threads in 1 8; do
    (cd "$in" && timeout 120 wine "$sdfpack_exe" -o "C:\\e2e\\chunk_boundaries\\exe-$threads.exe" \
        --password-file "$e2e_work/password" --weak-password --title chunks --threads "$threads" chunks) \
      >"$e2e_work/sdfpack.log" 2>&1 || { fail "sdfpack.exe --threads $threads: $(tail -1 "$e2e_work/sdfpack.log")"; return; }
    cmp -s "$WINEPREFIX/drive_c/e2e/chunk_boundaries/exe-$threads.exe" "$linux" ||
      fail "sdfpack.exe on $threads threads made other bytes than the Linux sdfpack"
  done

  launch chunk_boundaries
  wait_window "$main_caption" || return
  fill_in 'C:\e2e\chunk_boundaries\out'
  press Return
  expect_exit_0 120
  same_tree "$in/chunks" "$WINEPREFIX/drive_c/e2e/chunk_boundaries/out/chunks"
}

cases+=(chunk_boundaries)
