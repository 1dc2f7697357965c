# shellcheck shell=bash
# A close posted to the window while one of its boxes or the folder dialog is open, as Task
# Manager's "End task" or a logoff sends it: the box's own loop delivers it to the window, and
# the program must neither crash nor close under the box; once the box is answered, it ends as
# it normally does.

dialog_class='class:#32770'
wm_close=0x0010
wm_queryendsession=0x0011
wm_endsession=0x0016

# post_close_under CAPTION WHAT [MESSAGE...]: posts the close (WM_CLOSE, or the messages given)
# to the main window while the window CAPTION is open; both must still be there a moment later.
post_close_under() {
  local caption=$1 what=$2 message
  shift 2
  [ $# -gt 0 ] || set -- "$wm_close"
  for message in "$@"; do
    # WM_ENDSESSION says that the session does end.
    drv post "$main_window" "$message" "$([ "$message" = "$wm_endsession" ] && echo 1 || echo 0)" ||
      { fail "$what: could not post to the window"; return 1; }
  done
  sleep 1.5
  kill -0 "$program_pid" 2>/dev/null || { fail "$what: the program ended under the box"; return 1; }
  drv wait-window "$caption" 0 >/dev/null || { fail "$what: the box went away"; return 1; }
  drv wait-window "$main_window" 0 >/dev/null || { fail "$what: the window closed under the box"; return 1; }
}

# close_under_box CASE WHAT BOXTEXT [MESSAGE...]: the error box of a started run is open; the
# close comes, Return answers the box, and the program ends with exit code 0.
close_under_box() {
  local name=$1 what=$2 text=$3
  shift 3
  wait_window "SDF Fehler" 60 || return
  expect_text "$what" "$text" "$(drv box-text 'SDF Fehler')"
  post_close_under "SDF Fehler" "$what" "$@" || return
  [ "$name" = close_under_wrong_password ] && screenshot close_under_box
  press Return
  expect_exit_0 30
  expect_no_temp_files
}

case_close_under_empty_password_box() {
  one_file_inputs close_under_empty_password_box
  open_package close_under_empty_password_box x.txt || return
  click_control Button 0
  # The empty-password box takes the window's caption: it is found by its class.
  wait_window "$dialog_class" 10 || return
  expect_text "empty-password box" 'Sie m\xfcssen ein Passwort eingeben!' "$(drv box-text "$dialog_class")"
  post_close_under "$dialog_class" "empty-password box" || return
  press Return
  expect_exit_0 30
}

case_close_under_wrong_password() {
  one_file_inputs close_under_wrong_password
  open_package close_under_wrong_password x.txt || return
  type_text "wrong"
  click_control Button 0
  close_under_box close_under_wrong_password "wrong-password box" 'Pr\xfcfsummenfehler'
}

# The package's magic is gone when the run starts: the invalid-file box.
case_close_under_invalid_file() {
  local package
  one_file_inputs close_under_invalid_file
  open_package close_under_invalid_file x.txt || return
  package=$WINEPREFIX/drive_c/e2e/close_under_invalid_file/close_under_invalid_file.exe
  printf '\0\0\0\0' | dd of="$package" bs=1 seek=$(($(stat -c %s "$package") - 4)) conv=notrunc status=none
  fill_in 'C:\e2e\close_under_invalid_file\out'
  press Return
  close_under_box close_under_invalid_file "invalid-file box" 'Keine g\xfcltige Zarazizozeved-Datei'
}

# A damaged entry fails the run; the logoff's messages come while its box is open.
close_under_damaged() {
  local name=$1 in package
  shift
  in=$(inputs "$name")
  seq 1 50000 >"$in/numbers.txt"
  pack "$name" numbers.txt || return
  package=$WINEPREFIX/drive_c/e2e/$name/$name.exe
  head -c 32 /dev/urandom |
    dd of="$package" bs=1 seek=$(($(stat -c %s "$decryptor") + 4096)) conv=notrunc status=none
  launch "$name"
  wait_window "$main_caption" || return
  fill_in "C:\\e2e\\$name\\out"
  press Return
  close_under_box "$name" "decryption-error box" \
    'Fehler beim Entschl\xfcsseln! M\xf6glicherweise ist das Paket fehlerhaft \xfcbertragen worden' "$@"
}
case_close_under_decryption_error() { close_under_damaged close_under_decryption_error; }
case_logoff_under_decryption_error() {
  close_under_damaged logoff_under_decryption_error "$wm_queryendsession" "$wm_endsession"
}

# The folder dialog: cancelled with Escape after the close came; the program then ends.
case_close_under_folder_dialog() {
  one_file_inputs close_under_folder_dialog
  open_package close_under_folder_dialog x.txt || return
  click_control Button 3
  wait_window "$folder_dialog" 20 || return
  post_close_under "$folder_dialog" "folder dialog" || return
  screenshot close_under_folder_dialog
  press Escape
  expect_exit_0 30
}
folder_dialog='Browse for Folder'

cases+=(close_under_empty_password_box close_under_wrong_password close_under_invalid_file
  close_under_decryption_error logoff_under_decryption_error close_under_folder_dialog)
