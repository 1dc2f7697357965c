# shellcheck shell=bash
# The cases of the makers' programs under Wine: sdfpack.exe as a Windows user runs it. Sourced
# after lib.sh and cases.sh.

sdfpack_exe=$e2e_root/build/windows/tools/sdfpack/sdfpack.exe
sdfx=$e2e_root/build/native/tools/sdfx/sdfx
sdfx_exe=$e2e_root/build/windows/tools/sdfx/sdfx.exe

# sdfpack.exe, with the decryptor it carries, packs nested folders and umlaut names into the
# bytes the Linux sdfpack makes of the same inputs; sdfx and the decryptor extract them.
# sdfpack.exe has no password estimator, so both take the typed password unrated.
case_sdfpack_exe() {
  local in linux out
  in=$(inputs sdfpack_exe)
  big_tree "$in"
  printf '%s\n' "$password" >"$e2e_work/password"
  rm -rf "$WINEPREFIX/drive_c/e2e/sdfpack_exe" && mkdir -p "$WINEPREFIX/drive_c/e2e/sdfpack_exe"
  (cd "$in" && timeout 120 wine "$sdfpack_exe" -o 'C:\e2e\sdfpack_exe\sdfpack_exe.exe' \
      --password-file "$e2e_work/password" --weak-password --colors initial tree) >"$e2e_work/sdfpack.log" 2>&1 ||
    { fail "sdfpack.exe: $(tail -1 "$e2e_work/sdfpack.log")"; return; }
  # The same name: the default title is the output's.
  linux=$e2e_work/linux/sdfpack_exe.exe
  rm -rf "${linux%/*}" && mkdir -p "${linux%/*}"
  (cd "$in" && "$sdfpack" --decryptor "$decryptor" -o "$linux" \
      --password-file "$e2e_work/password" --weak-password --colors initial tree) >/dev/null 2>&1 ||
    { fail "sdfpack (Linux) failed"; return; }
  local made=$WINEPREFIX/drive_c/e2e/sdfpack_exe/sdfpack_exe.exe
  cmp -s "$made" "$linux" || fail "sdfpack.exe and the Linux sdfpack made different packages"

  out=$e2e_work/sdfpack_exe_sdfx
  rm -rf "$out"
  "$sdfx" extract --password-file "$e2e_work/password" "$made" -o "$out" >/dev/null 2>&1 ||
    fail "sdfx could not extract the package of sdfpack.exe"
  same_tree "$in/tree" "$out/tree"

  launch sdfpack_exe
  wait_window "$main_caption" || return
  fill_in 'C:\e2e\sdfpack_exe\out'
  press Return
  expect_exit_0 120
  same_tree "$in/tree" "$WINEPREFIX/drive_c/e2e/sdfpack_exe/out/tree"
}

# sdfpack.exe and sdfx.exe take their paths as Windows spells them, in UTF-16: an input folder,
# a package and a destination named with characters outside Windows-1252 (U+03A9, U+4E2D).
case_native_paths() {
  local in name made out
  in=$(inputs native_paths)
  name=$(printf '\xce\xa9 \xe4\xb8\xad')
  mkdir -p "$in/$name/tree/d"
  echo "first file" >"$in/$name/tree/a.txt"
  seq 1 5000 >"$in/$name/tree/d/$(printf 'Gr\xc3\xbc\xc3\x9fe').txt"
  printf '%s\n' "$password" >"$e2e_work/password"
  rm -rf "$WINEPREFIX/drive_c/e2e/native_paths" && mkdir -p "$WINEPREFIX/drive_c/e2e/native_paths"
  (cd "$in" && timeout 120 wine "$sdfpack_exe" -o "C:\\e2e\\native_paths\\$name.exe" \
      --password-file "$e2e_work/password" --weak-password -C "$name" tree) >"$e2e_work/sdfpack.log" 2>&1 ||
    { fail "sdfpack.exe: $(tail -1 "$e2e_work/sdfpack.log")"; return; }
  made=$WINEPREFIX/drive_c/e2e/native_paths/$name.exe
  [ -f "$made" ] || { fail "sdfpack.exe wrote no $name.exe"; return; }
  timeout 120 wine "$sdfx_exe" extract --password-file "$e2e_work/password" \
    "C:\\e2e\\native_paths\\$name.exe" -o "C:\\e2e\\native_paths\\$name\\out" >"$e2e_work/sdfx.log" 2>&1 ||
    { fail "sdfx.exe: $(tail -1 "$e2e_work/sdfx.log")"; return; }
  out=$WINEPREFIX/drive_c/e2e/native_paths/$name/out
  same_tree "$in/$name/tree" "$out/tree"
  expect_eq "folders beside the package" 2 "$(find "$WINEPREFIX/drive_c/e2e/native_paths" -mindepth 1 -maxdepth 1 | wc -l)"
}
