# shellcheck shell=bash
# Links standing where the decryptor writes, planted from the Unix side (a Windows program
# under Wine cannot make them; Wine shows a Unix link to a folder as a reparse point): a link
# in the chosen destination, and a link in place of the setup folder. The outside folder is
# looked at afterwards: nothing may have reached it. Wine cannot remove such a link through
# the Windows calls (it removes the folder it leads to, or nothing), so the setup folder's link
# ends the run with the error box here, where Windows removes the link and goes on.

# outside_folder NAME: a folder outside every destination, holding one file of the user's.
outside_folder() {
  local outside=$e2e_work/outside/$1
  rm -rf "$outside" && mkdir -p "$outside" && echo "the user's own" >"$outside/victim.txt"
  echo "$outside"
}

expect_outside_untouched() {
  expect_eq "files outside the destination" "victim.txt" "$(cd "$1" && find . -mindepth 1 | sed 's|^\./||' | sort | tr '\n' ' ' | sed 's/ $//')"
  expect_eq "the outside file" "the user's own" "$(cat "$1/victim.txt")"
}

case_link_in_destination() {
  local in outside out
  in=$(inputs link_in_destination)
  mkdir -p "$in/link/sub"
  echo "through the link" >"$in/link/sub/x.txt"
  echo "beside it" >"$in/after.txt"
  pack link_in_destination link after.txt || return
  outside=$(outside_folder link_in_destination)
  out=$WINEPREFIX/drive_c/e2e/link_in_destination/out
  rm -rf "$out" && mkdir -p "$out" && ln -s "$outside" "$out/link"
  launch link_in_destination
  wait_window "$main_caption" || return
  fill_in 'C:\e2e\link_in_destination\out'
  press Return
  expect_run_error_closed_by_return || return
  click_control Button 1
  expect_exit_0 20
  expect_outside_untouched "$outside"
  expect_eq "the file beside the refused one" "beside it" "$(cat "$out/after.txt" 2>/dev/null)"
  [ -L "$out/link" ] || fail "the link in the destination was replaced"
}

case_setup_folder_link() {
  local in outside setup
  in=$(inputs setup_folder_link)
  mkdir -p "$in/setup"
  cp "$marker_exe" "$in/setup/setup.exe"
  echo "read me" >"$in/setup/readme.txt"
  pack setup_folder_link --setup --run setup/setup.exe setup || return
  outside=$(outside_folder setup_folder_link)
  setup=$(temp_folder)/sfd_inst
  rm -rf "$setup" && ln -s "$outside" "$setup"
  launch setup_folder_link
  wait_window "$main_caption" || return
  type_text "$password"
  press Return Return
  wait_window "SDF Fehler" 30 || return
  press Return
  click_control Button 1
  expect_exit_0 20
  expect_outside_untouched "$outside"
  rm -f "$setup"
}
