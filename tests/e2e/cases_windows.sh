# shellcheck shell=bash
# The Windows console tools' own system paths under Wine: signatures checked by Windows.
# Sourced by run.sh after lib.sh, cases.sh and maker_cases.sh.

# sdfx_exe CASE OUTPUT ARGUMENTS...: sdfx.exe in the case's folder; sets sdfx_status.
sdfx_exe_in() {
  local name=$1 output=$2
  shift 2
  sdfx_status=0
  (cd "$WINEPREFIX/drive_c/e2e/$name" && timeout 120 wine "$sdfx_exe" "$@") >"$output" 2>&1 ||
    sdfx_status=$?
}

# expect_verify WHAT STATUS LINE OUTPUT: the exit code and one line of the output.
expect_verify() {
  expect_eq "$1: exit code" "$2" "$sdfx_status"
  tr -d '\r' <"$4" | grep -qxF -- "$3" || fail "$1: no line \"$3\" in: $(tr '\r\n' '  ' <"$4")"
}

# sdfx.exe verify asks Windows: a package signed by a throw-away CA (RSA: Wine checks no ECDSA)
# is valid with that CA given, not trusted without it or with another CA, broken after one
# changed byte, and an unsigned one is not signed; sdfx.exe info names the signer.
case_sdfx_exe_verify() {
  local in ca dir log=$e2e_work/verify.log
  in=$(inputs sdfx_exe_verify)
  mkdir -p "$in/tree"
  seq 1 3000 >"$in/tree/numbers.txt"
  ca=$WINEPREFIX/drive_c/e2e/ca
  rm -rf "$ca"
  "$e2e_root/tests/support/make_test_ca.sh" "$ca" rsa || { fail "cannot make the test CA"; return; }
  pack sdfx_exe_verify --sign --sign-pkcs12 "$ca/signer.p12" --sign-password-file "$ca/p12.pass" \
    --sign-description "SDF e2e" tree || return
  dir=$WINEPREFIX/drive_c/e2e/sdfx_exe_verify
  sdfx_exe_in sdfx_exe_verify "$log" verify sdfx_exe_verify.exe --ca 'C:\e2e\ca\ca.pem'
  expect_verify "with its CA" 0 "valid" "$log"
  expect_verify "with its CA" 0 'chain: verifies to C:\e2e\ca\ca.pem' "$log"
  expect_verify "with its CA" 0 "signer: CN=SDF Test Signer, O=\"Example Senders\"" "$log"
  sdfx_exe_in sdfx_exe_verify "$log" verify sdfx_exe_verify.exe
  expect_verify "without a CA" 4 "chain: does not verify to a root Windows trusts: the chain does not lead to it" "$log"
  sdfx_exe_in sdfx_exe_verify "$log" verify sdfx_exe_verify.exe --ca 'C:\e2e\ca\other-ca.pem'
  expect_verify "with another CA" 4 "broken or not trusted" "$log"
  sdfx_exe_in sdfx_exe_verify "$log" info sdfx_exe_verify.exe
  expect_verify "info" 0 "signature: signed by CN=SDF Test Signer, O=\"Example Senders\" (issuer CN=SDF Test CA), digest valid, chain does not verify to a root Windows trusts" "$log"

  # One byte of the package changed: Windows' own digest of the file no longer matches.
  cp "$dir/sdfx_exe_verify.exe" "$dir/changed.exe"
  printf '\x55' | dd of="$dir/changed.exe" bs=1 seek=$(($(stat -c %s "$dir/changed.exe") - 9000)) \
    conv=notrunc 2>/dev/null
  sdfx_exe_in sdfx_exe_verify "$log" verify changed.exe --ca 'C:\e2e\ca\ca.pem'
  expect_verify "changed byte" 4 "digest (SHA-256): differs from the signed digest: the file was changed after signing" "$log"

  pack sdfx_exe_verify tree || return
  sdfx_exe_in sdfx_exe_verify "$log" verify sdfx_exe_verify.exe --ca 'C:\e2e\ca\ca.pem'
  expect_verify "unsigned" 5 "not signed: no certificate table" "$log"
}

cases+=(sdfx_exe_verify)

# --- the console: typed input and events, through a helper sharing the tool's console ------

console_exe=$e2e_root/build/windows/tests/e2e/e2e_console.exe
# "Grüße-Ärger-öde-4": every umlaut is a different byte in code pages 850 and 1252.
console_password=$(printf 'Gr\xc3\xbc\xc3\x9fe-\xc3\x84rger-\xc3\xb6de-4')

# on_console HELPER-OPTIONS -- PROGRAM ARGUMENTS...: in C:\e2e; sets console_status and
# console_log (the tool's output, without CR).
on_console() {
  console_status=0
  (cd "$WINEPREFIX/drive_c/e2e" && timeout 150 wine "$console_exe" --log 'C:\e2e\console.log' "$@") \
    >"$e2e_work/console.err" 2>&1 || console_status=$?
  console_log=$(tr -d '\r' <"$WINEPREFIX/drive_c/e2e/console.log" 2>/dev/null)
}

# A password with umlauts typed at the console opens a package made on Linux with it, whatever
# the console's code page; sdfpack.exe takes it typed twice and makes a package Linux opens.
case_console_password() {
  local in dir cp win_in
  in=$(inputs console_password)
  mkdir -p "$in/tree/d"
  seq 1 4000 >"$in/tree/d/numbers.txt"
  echo "typed" >"$in/tree/a.txt"
  dir=$WINEPREFIX/drive_c/e2e/console_password
  rm -rf "$dir" && mkdir -p "$dir"
  printf '%s\n' "$console_password" >"$e2e_work/console_password"
  (cd "$in" && "$sdfpack" --decryptor "$decryptor" -o "$dir/linux.exe" \
      --password-file "$e2e_work/console_password" --weak-password tree) >"$e2e_work/sdfpack.log" 2>&1 ||
    { fail "sdfpack: $(tail -1 "$e2e_work/sdfpack.log")"; return; }
  for cp in 850 1252 65001; do
    on_console --cp "$cp" --type "$console_password" -- "$sdfx_exe" extract \
      'C:\e2e\console_password\linux.exe' -o "C:\\e2e\\console_password\\out$cp"
    expect_eq "sdfx.exe with code page $cp: exit code ($console_log)" 0 "$console_status"
    same_tree "$in/tree" "$dir/out$cp/tree"
  done

  win_in=$(winepath -w "$in" 2>/dev/null)
  on_console --cp 850 --type "$console_password" --type "$console_password" -- "$sdfpack_exe" \
    -o 'C:\e2e\console_password\windows.exe' --weak-password -C "$win_in" tree
  expect_eq "sdfpack.exe: exit code ($console_log)" 0 "$console_status"
  rm -rf "$e2e_work/console_out"
  "$sdfx" extract --password-file "$e2e_work/console_password" "$dir/windows.exe" \
    -o "$e2e_work/console_out" >"$e2e_work/sdfx.log" 2>&1 ||
    { fail "sdfx cannot open the package sdfpack.exe made: $(tail -1 "$e2e_work/sdfx.log")"; return; }
  same_tree "$in/tree" "$e2e_work/console_out/tree"
}

# Ctrl+C at sdfx.exe's console during a large entry, on one thread and on four: exit 130, one
# line, no temporary file, and what stands is complete. Wine delivers only CTRL_C_EVENT: its
# server refuses CTRL_BREAK_EVENT, and closing the console window sends no CTRL_CLOSE_EVENT.
case_console_ctrl_c() {
  local in dir threads attempt name
  in=$(inputs console_ctrl_c)
  mkdir -p "$in/a"
  for name in 1 2 3; do seq 1 $((name * 3000)) >"$in/a/f$name.txt"; done
  # Zeros pack small and inflate fast: the run spends its time writing.
  truncate -s 256M "$in/big.bin"
  dir=$WINEPREFIX/drive_c/e2e/console_ctrl_c
  rm -rf "$dir" && mkdir -p "$dir"
  printf '%s\n' "$password" >"$dir/password"
  (cd "$in" && "$sdfpack" --decryptor "$decryptor" -o "$dir/big.exe" --password-file "$dir/password" \
      a big.bin) >"$e2e_work/sdfpack.log" 2>&1 || { fail "sdfpack: $(tail -1 "$e2e_work/sdfpack.log")"; return; }
  for threads in 1 4; do
    # On a loaded machine the run may end before the event comes: then again.
    for attempt in 1 2 3; do
      rm -rf "$dir/out" && mkdir -p "$dir/out"
      on_console --event c --watch 'C:\e2e\console_ctrl_c\out' -- "$sdfx_exe" extract \
        --password-file 'C:\e2e\console_ctrl_c\password' 'C:\e2e\console_ctrl_c\big.exe' \
        -o 'C:\e2e\console_ctrl_c\out' --threads "$threads"
      [ "$console_status" = 0 ] || break
    done
    expect_eq "$threads threads: exit code ($console_log)" 130 "$console_status"
    expect_eq "$threads threads: lines" 1 "$(grep -c . <<<"$console_log")"
    [[ $console_log == "sdfx: extraction interrupted by SIGINT: "* ]] ||
      fail "$threads threads: the line is \"$console_log\""
    [ -z "$(find "$dir/out" -name '.sdfx-*')" ] || fail "$threads threads: a temporary file stands"
    [ -e "$dir/out/big.bin" ] && fail "$threads threads: the interrupted entry stands"
    # One thread takes the entries in order: the small ones are done before the large one.
    [ "$threads" = 1 ] && [[ $console_log != *": 3 files complete, "* ]] &&
      fail "one thread: not the three small files complete"
    for name in 1 2 3; do
      [ ! -e "$dir/out/a/f$name.txt" ] || cmp -s "$in/a/f$name.txt" "$dir/out/a/f$name.txt" ||
        fail "$threads threads: a/f$name.txt stands incomplete"
    done
  done
}

cases+=(console_password console_ctrl_c)

# --- paths longer than MAX_PATH ---------------------------------------------------------------

# long_tree DIR: DIR/tree with files about 330 characters deep, which with a destination of
# about 70 give paths of about 400 characters.
long_tree() {
  local deep=$1/tree i
  for i in 1 2 3 4 5 6; do deep=$deep/folder-$i-$(printf 'x%.0s' $(seq 40)); done
  mkdir -p "$deep"
  seq 1 20000 >"$deep/numbers-at-the-bottom-of-a-deep-tree.txt"
  head -c 50000 /dev/urandom >"$deep/random.bin"
  echo "near the top" >"$1/tree/top.txt"
}

# deep_folder CASE LETTER: makes a folder past MAX_PATH below C:\e2e\CASE, six names of the
# letter; sets deep (its Unix path) and win_deep (its Windows path).
deep_folder() {
  local i name
  deep=$WINEPREFIX/drive_c/e2e/$1 win_deep="C:\\e2e\\$1"
  for i in 1 2 3 4 5 6; do
    name=folder-$i-$(printf '%*s' 40 '' | tr ' ' "$2")
    deep=$deep/$name win_deep=$win_deep\\$name
  done
  mkdir -p "$deep"
}

# A stored tree of about 330 characters read where it lies (Wine's drive of the Unix root, some
# 40 more) by sdfpack.exe, which takes its decryptor, picture and description from a folder
# past MAX_PATH and writes its output there; a destination of about 70: sdfx.exe and the window
# extract it byte-equal.
case_long_paths() {
  local in dir deep win_deep dest package linux
  in=$(inputs long_paths)
  long_tree "$in"
  dir=$WINEPREFIX/drive_c/e2e/long_paths
  rm -rf "$dir" && mkdir -p "$dir"
  printf '%s\n' "$password" >"$dir/password"
  deep_folder long_paths z
  expect_eq "the packing files' folder is past MAX_PATH" 1 "$((${#win_deep} + 20 > 260))"
  # Not the decryptor sdfpack.exe carries: the package shows which one it took.
  python3 -c 'import sys; d = open(sys.argv[1], "rb").read(); open(sys.argv[2], "wb").write(d.replace(b"DOS mode", b"DOS MODE", 1))' \
    "$decryptor" "$deep/sdfdecrypt.exe"
  convert -size 300x200 xc:white -fill blue -draw 'circle 150,100 150,10' "BMP3:$deep/picture.bmp"
  printf 'Weit unten abgelegt: {Klammern} und \xc3\xa4\n' >"$deep/description.txt"
  (cd "$in" && timeout 120 wine "$sdfpack_exe" -o "$win_deep\\long_paths.exe" \
      --decryptor "$win_deep\\sdfdecrypt.exe" --picture "$win_deep\\picture.bmp" \
      --description "$win_deep\\description.txt" \
      --password-file 'C:\e2e\long_paths\password' --weak-password tree) >"$e2e_work/sdfpack.log" 2>&1 ||
    { fail "sdfpack.exe: $(tr -d '\r' <"$e2e_work/sdfpack.log" | tail -1)"; return; }
  package=$deep/long_paths.exe
  cmp -s -n "$(stat -c %s "$deep/sdfdecrypt.exe")" "$deep/sdfdecrypt.exe" "$package" ||
    fail "the package does not begin with the decryptor given by --decryptor"
  # The picture and the description as sdfpack stores them from a short path.
  linux=$e2e_work/linux/long_paths.exe
  mkdir -p "${linux%/*}"
  (cd "$in" && "$sdfpack" --decryptor "$decryptor" -o "$linux" --overwrite --picture "$deep/picture.bmp" \
      --description "$deep/description.txt" --password-file "$dir/password" --weak-password tree) \
    >"$e2e_work/sdfpack_linux.log" 2>&1 || { fail "sdfpack: $(tail -1 "$e2e_work/sdfpack_linux.log")"; return; }
  expect_eq "picture and description" "$("$sdfx" info "$linux" | grep -E '^(picture|description):')" \
    "$("$sdfx" info "$package" | grep -E '^(picture|description):')"
  stored_picture "$package" "$e2e_work/long_paths_picture.bmp"
  stored_picture "$linux" "$e2e_work/long_paths_picture_linux.bmp"
  cmp -s "$e2e_work/long_paths_picture.bmp" "$e2e_work/long_paths_picture_linux.bmp" ||
    fail "the stored picture differs from the one sdfpack stores"

  dest='C:\e2e\long_paths\a-destination-folder-with-a-long-name-of-its-own'
  (cd "$dir" && timeout 120 wine "$sdfx_exe" extract --password-file password "$win_deep\\long_paths.exe" \
      -o "$dest\\sdfx") >"$e2e_work/sdfx.log" 2>&1 ||
    fail "sdfx.exe: $(tr -d '\r' <"$e2e_work/sdfx.log" | tail -1)"
  same_tree "$in/tree" "$dir/a-destination-folder-with-a-long-name-of-its-own/sdfx/tree"

  cp "$package" "$dir/long_paths.exe"
  launch long_paths
  wait_window "$main_caption" || return
  fill_in "$dest\\window"
  press Return
  expect_exit_0 60
  same_tree "$in/tree" "$dir/a-destination-folder-with-a-long-name-of-its-own/window/tree"
}

# sdfx.exe given a package, a password file and a CA file that lie deeper than MAX_PATH: it
# verifies the package's signature to that CA, lists it and extracts it byte-equal.
case_long_paths_sdfx() {
  local in ca deep win_deep log=$e2e_work/sdfx.log
  in=$(inputs long_paths_sdfx)
  mkdir -p "$in/tree"
  seq 1 5000 >"$in/tree/numbers.txt"
  ca=$WINEPREFIX/drive_c/e2e/ca-long
  rm -rf "$ca"
  "$e2e_root/tests/support/make_test_ca.sh" "$ca" rsa || { fail "cannot make the test CA"; return; }
  pack long_paths_sdfx --sign --sign-pkcs12 "$ca/signer.p12" --sign-password-file "$ca/p12.pass" tree || return
  deep_folder long_paths_sdfx y
  mv "$WINEPREFIX/drive_c/e2e/long_paths_sdfx/long_paths_sdfx.exe" "$deep/package.exe"
  cp "$ca/ca.pem" "$deep/ca.pem"
  printf '%s\n' "$password" >"$deep/password"
  expect_eq "the package's path is past MAX_PATH" 1 "$((${#win_deep} + 12 > 260))"

  sdfx_exe_in long_paths_sdfx "$log" verify "$win_deep\\package.exe" --ca "$win_deep\\ca.pem"
  expect_verify "verify" 0 "valid" "$log"
  sdfx_exe_in long_paths_sdfx "$log" list --password-file "$win_deep\\password" "$win_deep\\package.exe"
  expect_eq "list: exit code" 0 "$sdfx_status"
  tr -d '\r' <"$log" | grep -qF ' C:\tree\numbers.txt' || fail "list: no C:\\tree\\numbers.txt in: $(tr '\r\n' '  ' <"$log")"
  sdfx_exe_in long_paths_sdfx "$log" extract --password-file "$win_deep\\password" "$win_deep\\package.exe" \
    -o 'C:\e2e\long_paths_sdfx\out'
  expect_eq "extract: exit code ($(tr -d '\r' <"$log" | tail -1))" 0 "$sdfx_status"
  same_tree "$in/tree" "$WINEPREFIX/drive_c/e2e/long_paths_sdfx/out/tree"
}

cases+=(long_paths long_paths_sdfx)

# Ctrl+C at sdfpack.exe's console while it writes: exit 130, one line, and neither the package
# nor a side file is left in the output's folder.
case_console_ctrl_c_pack() {
  local in dir attempt
  in=$(inputs console_ctrl_c_pack)
  # Random bytes do not pack small: the package grows past the helper's mark early.
  head -c $((64 << 20)) /dev/urandom >"$in/random.bin"
  dir=$WINEPREFIX/drive_c/e2e/console_ctrl_c_pack
  printf '%s\n' "$password" >"$e2e_work/password"
  for attempt in 1 2 3; do
    rm -rf "$dir" && mkdir -p "$dir"
    on_console --event c --watch 'C:\e2e\console_ctrl_c_pack' -- "$sdfpack_exe" \
      -o 'C:\e2e\console_ctrl_c_pack\packed.exe' --password-file "$(winepath -w "$e2e_work/password" 2>/dev/null)" \
      --weak-password -C "$(winepath -w "$in" 2>/dev/null)" random.bin
    [ "$console_status" = 0 ] || break
  done
  expect_eq "exit code ($console_log)" 130 "$console_status"
  expect_eq "lines" 1 "$(grep -c . <<<"$console_log")"
  expect_text "the line" 'sdfpack: interrupted by SIGINT: C:\\e2e\\console_ctrl_c_pack\\packed.exe not written' "$console_log"
  expect_eq "files left in the output's folder" 0 "$(find "$dir" -mindepth 1 | wc -l)"
}

cases+=(console_ctrl_c_pack)
