# shellcheck shell=bash
# A decryptor in a folder whose name Windows-1252 cannot spell: the destination field starts at
# that folder as the system spells it, the files land there byte-equal, and the folder view is
# asked for that folder (Explorer's command line as Wine shows it). Sourced by run.sh after
# lib.sh and cases.sh.

native_folder_name=$(printf '\xce\xa9') # Greek capital omega

# The destination field's index among the window's edits: the one without a password character.
destination_edit() {
  local i
  for i in 0 1; do
    [ "$(drv password-char "$main_window" Edit "$i" | tr -d '\r')" = 0 ] && { echo "$i"; return; }
  done
}

case_native_folder() {
  local in dir folder shown edit
  in=$(inputs native_folder)
  mkdir -p "$in/tree/sub"
  seq 1 20000 >"$in/tree/numbers.txt"
  head -c 100000 /dev/urandom >"$in/tree/sub/random.bin"
  echo "Umlaute" >"$in/tree/sub/$(printf '\xc3\x9c')bersicht.txt"
  pack native_folder tree || return
  dir=$WINEPREFIX/drive_c/e2e/native_folder
  folder=$dir/$native_folder_name
  mkdir -p "$folder" && mv "$dir/native_folder.exe" "$folder/" || { fail "cannot move the package"; return; }
  timeout 180 wine "$folder/native_folder.exe" >/dev/null 2>&1 &
  program_pid=$!
  wait_window "$main_caption" || return
  edit=$(destination_edit)
  shown="C:\\e2e\\native_folder\\$native_folder_name\\"
  expect_eq "destination field" "$shown" "$(drv control-utf8 "$main_window" Edit "$edit" | tr -d '\r')"
  mouse_away
  screenshot native_folder
  fill_in
  press Return
  expect_exit_0 120
  same_tree "$in/tree" "$folder/tree"
  explorer_opened "$shown" 10 || fail "no Explorer window was asked for $shown"
  expect_eq "files beside the package" 2 "$(find "$folder" -mindepth 1 -maxdepth 1 | wc -l)"
}

# A destination written with a character Windows-1252 has not: the files land in that folder.
case_native_destination() {
  local in dest
  in=$(inputs native_destination)
  mkdir -p "$in/tree"
  seq 1 5000 >"$in/tree/numbers.txt"
  open_package native_destination tree || return
  type_text "$password"
  press Return
  drv paste-utf8 "$main_window" Edit "$(destination_edit)" 'C:\e2e\native_destination\\xce\xa9' ||
    { fail "cannot paste the destination"; return; }
  press Tab
  expect_eq "destination field" "C:\\e2e\\native_destination\\$native_folder_name" \
    "$(drv control-utf8 "$main_window" Edit "$(destination_edit)" | tr -d '\r')"
  press Return
  expect_exit_0 60
  dest=$WINEPREFIX/drive_c/e2e/native_destination/$native_folder_name
  same_tree "$in/tree" "$dest/tree"
  explorer_opened "C:\\e2e\\native_destination\\$native_folder_name\\" 10 ||
    fail "no Explorer window was asked for the destination"
}

cases+=(native_folder native_destination)
