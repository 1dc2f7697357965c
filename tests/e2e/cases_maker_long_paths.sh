# shellcheck shell=bash
# The maker's window past MAX_PATH under Wine: a dropped folder whose tree goes deeper than the
# plain calls reach is counted to its end (mingw's directory iterator gives up there under
# Wine), and the package, its picture and its output lie in a folder past MAX_PATH too.
# Sourced by run.sh; the helpers of cases_sdfmake.sh and cases_windows.sh are there when it runs.

case_sdfmake_long_paths() {
  local in out deep win_deep total name=sdfmake_long_paths
  in=$(inputs $name)
  long_tree "$in"
  rm -rf "$WINEPREFIX/drive_c/e2e/$name"
  deep_folder $name w
  expect_eq "the output's folder is past MAX_PATH" 1 "$((${#win_deep} + 20 > 260))"
  convert -size 385x185 xc:white -fill green -draw 'circle 192,92 192,10' -type TrueColor "BMP3:$deep/picture.bmp"

  launch_maker
  wait_window "$maker_caption" || return
  drv drop-files "$maker_caption" "$(winepath -w "$in/tree")" || fail "the drop was not posted"
  sleep 1
  total=$(maker_total)
  [ "${total#3 files, }" != "$total" ] || fail "the total says \"$total\", not 3 files"

  type_maker_password
  press alt+k alt+i
  type_text "$win_deep\\picture.bmp"
  press alt+v End shift+Home
  type_text "$win_deep\\$name.exe"
  press Return
  wait_maker_status "Made $name.exe: " 60 || return
  press Escape
  expect_exit_0 20

  out=$e2e_work/out/$name
  rm -rf "$out" && mkdir -p "$out"
  printf '%s\n' "$password" >"$e2e_work/password"
  "$maker_sdfx" extract --password-file "$e2e_work/password" "$deep/$name.exe" -o "$out" \
    >"$e2e_work/sdfx.log" 2>&1 || fail "sdfx extract: $(tail -1 "$e2e_work/sdfx.log")"
  same_tree "$in/tree" "$out/tree"
  stored_picture "$deep/$name.exe" "$e2e_work/$name.bmp"
  # Stored as it is: the box's own size in 24 bits.
  cmp -s <(convert "$deep/picture.bmp" -depth 8 rgb:-) <(convert "$e2e_work/$name.bmp" -depth 8 rgb:-) ||
    fail "the stored picture is not the one in the deep folder"
}
cases+=(sdfmake_long_paths)
