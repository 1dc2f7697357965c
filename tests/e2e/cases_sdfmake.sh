# shellcheck shell=bash
# The maker's window, sdfmake.exe, under Wine: a nested folder with umlaut names dropped on it
# as Explorer drops (a posted WM_DROPFILES), everything else typed by keyboard, Enter to make;
# sdfx extracts the package byte-equal and the decryptor shows its notice and picture. The
# window at 96 and 144 dpi is kept as screenshots. Sourced after lib.sh and cases.sh.

sdfmake_exe=$e2e_root/build/windows/maker/sdfmake.exe
maker_caption='SDF Maker'
maker_sdfx=$e2e_root/build/native/tools/sdfx/sdfx

# Each case starts with nothing remembered from an earlier one.
launch_maker() {
  rm -f "$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/SDF/sdfmake.txt"
  timeout 180 wine "$sdfmake_exe" "$@" >/dev/null 2>&1 &
  program_pid=$!
}

# The window's labels in the order it makes them: the total under the list is the second, the
# status line under Save as the sixteenth.
maker_total() { drv control-text "$maker_caption" Static 1 | tr -d '\r'; }
maker_status() { drv control-text "$maker_caption" Static 15 | tr -d '\r'; }

# wait_maker_status PREFIX SECONDS: the status line begins with PREFIX.
wait_maker_status() {
  local i status
  for i in $(seq $((${2:-60} * 5))); do
    status=$(maker_status)
    [ "${status#"$1"}" != "$status" ] && return 0
    sleep 0.2
  done
  fail "the status line did not say \"$1\" (it says \"$status\"; see sdfmake_failed.png)"
  screenshot sdfmake_failed
  return 1
}

# From the list, which has the focus after a drop, four Tabs reach the password; Tab the
# repeated one.
type_maker_password() {
  press Tab Tab Tab Tab
  type_text "$password"
  press Tab
  type_text "$password"
}

case_sdfmake_keyboard() {
  local in out name=sdfmake_keyboard
  in=$(inputs $name)
  mkdir -p "$in/src/Dokumente/Unterordner"
  printf 'Gr\xc3\xb6\xc3\x9fe und Ma\xc3\x9f\n' >"$in/src/Dokumente/Gr$(printf '\xc3\xb6\xc3\x9f')e.txt"
  head -c 300000 /dev/urandom >"$in/src/Dokumente/Unterordner/$(printf '\xc3\x9c')bersicht.bin"
  seq 1 20000 >"$in/src/Dokumente/Unterordner/zahlen.txt"
  # Twice the picture box: fitted to it as sdfpack fits it, the corners' blocks stay at the corners.
  convert -size 770x370 xc:red -fill lime -draw 'rectangle 0,0 47,47' -fill blue \
    -draw 'rectangle 722,322 769,369' -type TrueColor "BMP3:$in/picture.bmp"
  rm -rf "$WINEPREFIX/drive_c/e2e/$name" && mkdir -p "$WINEPREFIX/drive_c/e2e/$name"

  launch_maker
  wait_window "$maker_caption" || return
  drv drop-files "$maker_caption" "$(winepath -w "$in/src/Dokumente")" || fail "the drop was not posted"
  sleep 1
  expect_eq "rows after the drop" 1 "$(drv list-count "$maker_caption" SysListView32 0 | tr -d '\r')"
  local total
  total=$(maker_total)
  [ "${total#3 files, }" != "$total" ] || fail "the total says \"$total\", not 3 files"

  # The password by Tabs, access keys the rest: Alt+K ticks the weak password's box (this build
  # may have no estimator for a typed password), Alt+N the notice, Alt+I the picture, Alt+V
  # Save as; Enter makes the file.
  type_maker_password
  press alt+k alt+n
  type_text 'Bitte vertraulich behandeln. Weiter?'
  press alt+i
  type_text "$(winepath -w "$in/picture.bmp")"
  press alt+v End shift+Home
  type_text "C:\\e2e\\$name\\$name.exe"
  press Return
  wait_maker_status "Made $name.exe: " 60 || return
  mouse_away
  screenshot sdfmake_96
  press Escape
  expect_exit_0 20

  out=$e2e_work/out/$name
  rm -rf "$out" && mkdir -p "$out"
  printf '%s\n' "$password" >"$e2e_work/password"
  "$maker_sdfx" extract --password-file "$e2e_work/password" "$WINEPREFIX/drive_c/e2e/$name/$name.exe" \
    -o "$out" >"$e2e_work/sdfx.log" 2>&1 || fail "sdfx extract: $(tail -1 "$e2e_work/sdfx.log")"
  same_tree "$in/src" "$out"

  launch $name
  wait_window Hinweis || return
  expect_text "notice" 'Bitte vertraulich behandeln. Weiter?' "$(drv box-text Hinweis)"
  press Return
  wait_window "$main_caption" || return
  mouse_away
  screenshot sdfmake_package
  local px py
  read -r px py _ _ <<<"$(drv control-rect "$main_window" SdfPaintBox 0)"
  picture_points sdfmake_package "$px" "$py" 385 185
  click_control Button 1
  expect_exit_0 20
}

# At 144 dpi the window grows by half and still fits the screen; files named on the command
# line, as Send To names them, are listed when it opens.
case_sdfmake_dpi_144() {
  local in wx wy ww wh
  in=$(inputs sdfmake_dpi_144)
  echo "eins" >"$in/eins.txt"
  echo "zwei" >"$in/zwei.txt"
  set_log_pixels 144
  launch_maker "$(winepath -w "$in/eins.txt")" "$(winepath -w "$in/zwei.txt")"
  wait_window "$maker_caption" || { set_log_pixels 96; return; }
  mouse_away
  screenshot sdfmake_144
  expect_eq "rows from the command line" 2 "$(drv list-count "$maker_caption" SysListView32 0 | tr -d '\r')"
  read -r wx wy ww wh <<<"$(drv window-rect "$maker_caption")"
  [ "$wx" -ge 0 ] && [ "$wy" -ge 0 ] && [ $((wx + ww)) -le 1024 ] && [ $((wy + wh)) -le 768 ] ||
    fail "the window at 144 dpi ($wx $wy $ww $wh) does not fit the screen"
  [ "$ww" -ge 900 ] || fail "the window is $ww wide at 144 dpi: not scaled"
  press Escape
  expect_exit_0 20
  set_log_pixels 96
}

cases+=(sdfmake_keyboard sdfmake_dpi_144)

# Preview by keyboard: the notice first, then the recipient's window with the settings typed;
# Enter on its OK closes it and nothing was made.
case_sdfmake_preview() {
  launch_maker
  wait_window "$maker_caption" || return
  press alt+l
  type_text 'Vorschau von Acme'
  press alt+n
  type_text 'Nur zur Ansicht.'
  press alt+w
  wait_window Hinweis || return
  expect_text "notice" 'Nur zur Ansicht.' "$(drv box-text Hinweis)"
  press Return
  wait_window "$main_caption" || return
  expect_text "exit button" 'Beenden' "$(drv control-text "$main_caption" Button 1)"
  mouse_away
  screenshot sdfmake_preview
  # From the password over the folder to OK.
  press Tab Tab Return
  drv wait-gone "$main_caption" 10 || fail "Enter on OK did not close the preview"
  expect_eq "status after the preview" "" "$(maker_status)"
  press Escape
  expect_exit_0 20
}

cases+=(sdfmake_preview)
