# shellcheck shell=bash
# The Windows installer under Wine: an older package, then this build's, installed per user
# without questions; the newer replaces the older; uninstalling leaves nothing of either.
# Sourced after lib.sh.

msi_version=$(sed -n 's/^project(sdf VERSION \([0-9.]*\).*/\1/p' "$e2e_root/CMakeLists.txt")
msi=$e2e_root/build/windows/SDF-Setup-$msi_version.msi

# build_msi: this build's package; build_msi VERSION OUTPUT: the same files as another version.
build_msi() {
  # The native build makes the man pages the package holds as text.
  { cmake --build "$e2e_root/build/native" --target sdf_tool_docs &&
    cmake --build "$e2e_root/build/windows" --target msi; } >"$e2e_work/msi.log" 2>&1 ||
    { fail "the msi target failed: $(grep -m1 -i error "$e2e_work/msi.log")"; return 1; }
  [ $# -eq 0 ] && return 0
  local stage=$e2e_root/build/windows/installer/stage maker=no reader=no
  [ -f "$stage/sdfmake.exe" ] && maker=yes
  [ -f "$stage/sdf-reader.html" ] && reader=yes
  (cd "$stage" && wixl -a x64 -D Version="$1" -D Maker=$maker -D Reader=$reader -o "$2" \
    "$e2e_root/installer/sdf.wxs") >>"$e2e_work/msi.log" 2>&1 ||
    { fail "wixl could not build version $1"; return 1; }
}

product_code() { msiinfo export "$1" Property | tr -d '\r' | awk -F'\t' '$1 == "ProductCode" {print $2}'; }

# uninstall_entry CODE: the Uninstall key Windows Installer wrote for the product, per user or
# for the machine (Wine writes it there), printed as its registry path.
uninstall_entry() {
  local root
  for root in HKCU HKLM; do
    wine reg query "$root\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$1" >/dev/null 2>&1 &&
      { echo "$root"; return 0; }
  done
  return 1
}

# Explorer's Send To with two files selected: the shortcut started with both as arguments,
# which the maker lists when it opens.
send_to_two_files() {
  local in
  in=$(inputs send_to)
  echo "eins" >"$in/eins.txt"
  echo "zwei" >"$in/zwei.txt"
  timeout 60 wine start /wait /unix "$1" "$(winepath -w "$in/eins.txt")" "$(winepath -w "$in/zwei.txt")" \
    >/dev/null 2>&1 &
  program_pid=$!
  if wait_window "SDF Maker" 30; then
    expect_eq "files listed" 2 "$(drv list-count "SDF Maker" SysListView32 0 | tr -d '\r')"
    screenshot installer_send_to
    press Escape
  fi
  expect_exit_0 20
}

msiexec() { timeout 120 wine msiexec "$@" >/dev/null 2>&1; }

case_installer() {
  build_msi 0.9.0 "$e2e_work/SDF-Setup-0.9.0.msi" || return
  local profile old new
  profile=$WINEPREFIX/drive_c/users/$(id -un)
  local dir=$profile/AppData/Local/Programs/SDF
  local start_menu="$profile/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/SDF Maker.lnk"
  local send_to="$profile/AppData/Roaming/Microsoft/Windows/SendTo/Self-decrypting file.lnk"
  old=$(product_code "$e2e_work/SDF-Setup-0.9.0.msi")
  new=$(product_code "$msi")
  [ -n "$old" ] && [ "$old" != "$new" ] || fail "the two versions share the product code $old"
  local cached_before
  cached_before=$(find "$WINEPREFIX/drive_c/windows/Installer" -type f 2>/dev/null | wc -l)

  msiexec /i "$(winepath -w "$e2e_work/SDF-Setup-0.9.0.msi")" /qn || fail "msiexec /i of 0.9.0 failed"
  [ -f "$dir/sdfpack.exe" ] || { fail "0.9.0 did not install sdfpack.exe"; return; }
  uninstall_entry "$old" >/dev/null || fail "0.9.0 wrote no Uninstall key"

  msiexec /i "$(winepath -w "$msi")" /qn || fail "msiexec /i of $msi_version failed"
  local file
  for file in sdfpack.exe sdfx.exe sdfpack.txt sdfx.txt README.txt; do
    [ -s "$dir/$file" ] || fail "$file is not installed"
  done
  cmp -s "$dir/sdfpack.exe" "$e2e_root/build/windows/tools/sdfpack/sdfpack.exe" ||
    fail "the installed sdfpack.exe is not this build's"
  grep -q "read a self-decrypting file without running it" "$dir/sdfx.txt" ||
    fail "sdfx.txt is not the manual as text"
  if [ -f "$e2e_root/build/windows/installer/stage/sdf-reader.html" ]; then
    [ -s "$dir/sdf-reader.html" ] || fail "the reader page is not installed"
  fi
  if [ -f "$e2e_root/build/windows/installer/stage/sdfmake.exe" ]; then
    [ -s "$dir/sdfmake.exe" ] || fail "sdfmake.exe is not installed"
    [ -s "$start_menu" ] || fail "no Start-menu shortcut"
    [ -s "$send_to" ] || fail "no Send To entry"
    send_to_two_files "$send_to"
  fi
  uninstall_entry "$new" >/dev/null || fail "$msi_version wrote no Uninstall key"
  uninstall_entry "$old" >/dev/null && fail "the upgrade left 0.9.0's Uninstall key"
  wine reg query 'HKCU\Software\SDF project\SDF' /v InstallDir >/dev/null 2>&1 ||
    fail "no install folder in the user's registry"

  msiexec /x "$(winepath -w "$msi")" /qn || fail "msiexec /x failed"
  [ -e "$dir" ] && fail "left behind: $(cd "$dir" && find . -mindepth 1 | tr '\n' ' ')"
  [ -e "$(dirname "$dir")" ] && fail "left behind: the empty Programs folder"
  [ -e "$start_menu" ] && fail "left behind: the Start-menu shortcut"
  [ -e "$send_to" ] && fail "left behind: the Send To entry"
  uninstall_entry "$new" >/dev/null && fail "left behind: the Uninstall key"
  wine reg query 'HKCU\Software\SDF project' >/dev/null 2>&1 && fail "left behind: HKCU\\Software\\SDF project"
  expect_eq "packages cached by Windows Installer" "$cached_before" \
    "$(find "$WINEPREFIX/drive_c/windows/Installer" -type f 2>/dev/null | wc -l)"
}

cases+=(installer)
