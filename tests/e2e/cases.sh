# shellcheck shell=bash
# The cases of tests/e2e/run.sh, one function each. Sourced after lib.sh. A case records its
# failures with `fail` and returns early only when it cannot go on.

# Designs as the screen must show them: the colours of a package's design record. sdfpack
# writes the calm design without --colors, the record's initial values with --colors initial.
calm_design=(GradientColor1=0xFAF8F6 GradientColor2=0xE6DED6 LinkColor=0x97572B
  OkButtonColor=0x97572B ExitButtonColor=0x7A7470 RevealButtonColor=0xE8E4E0
  BrowseButtonColor=0xE8E4E0 TargetEditColor=0xFFFFFF ProgressBarColor=0x97572B)
initial_design=(GradientColor1=0xFFFFFF GradientColor2=0x000000 LinkColor=0x000000
  OkButtonColor=0xFF0000 ExitButtonColor=0xFF0000 RevealButtonColor=0xFF0000
  BrowseButtonColor=0x800000 TargetEditColor=0x8000 ProgressBarColor=0xFF0000)
# The destination field takes the system's window colour (top bit set: index 5), white here.
custom_design=(GradientColor1=0x0000FF GradientColor2=0xFF8000 LinkColor=0x00FFFF
  PasswordLabelTextColor=0xFFFFFF TargetLabelTextColor=0xFFFFFF TargetEditTextColor=0x000000
  OkButtonColor=0x00C000 ExitButtonColor=0x0080FF RevealButtonColor=0xFF00FF
  BrowseButtonColor=0x404040 TargetEditColor=0x80000005 ProgressBarColor=0x00C0FF)

design_value() {
  local name=$1 entry
  shift
  for entry in "$@"; do
    [ "${entry%%=*}" = "$name" ] && { echo "${entry#*=}"; return; }
  done
}

# expect_design SHOT DESIGN...: the gradient's first, middle and last rows, the link strip's
# background, the four buttons' faces and the destination field, against the design.
expect_design() {
  local shot=$1 cx cy ch
  shift
  read -r cx cy _ ch <<<"$(drv client-rect "$main_caption")"
  local n=$((ch - 40)) top=$((cy + 40)) c1 c2 i
  c1=$(design_value GradientColor1 "$@")
  c2=$(design_value GradientColor2 "$@")
  for i in 0 $((n / 2)) $((n - 1)); do
    expect_pixel "$shot" "gradient row $i of $n" $((cx + 5)) $((top + i)) "$(gradient_row "$c1" "$c2" "$i" "$n")"
  done
  expect_pixel "$shot" "link strip" $((cx + 3)) $((cy + 37)) "$(rgb_of "$(design_value LinkColor "$@")")"
  # The buttons in the order they are made: OK, exit, reveal, browse.
  local faces=(OkButtonColor ExitButtonColor RevealButtonColor BrowseButtonColor) index x y w h
  for index in 0 1 2 3; do
    read -r x y w h <<<"$(drv control-rect "$main_window" Button "$index")"
    expect_pixel "$shot" "${faces[$index]%Color} face" $((x + 5)) $((y + 5)) \
      "$(rgb_of "$(design_value "${faces[$index]}" "$@")")"
  done
  local colour
  colour=$(design_value TargetEditColor "$@")
  [ $((colour & 0x80000000)) -ne 0 ] && colour=0xFFFFFF
  read -r x y w h <<<"$(drv control-rect "$main_window" Edit 1)"
  expect_pixel "$shot" "destination field" $((x + w - 4)) $((y + h / 2)) "$(rgb_of "$colour")"
}

# colours_file DESIGN...: the design as sdfpack --colors takes it.
colours_file() { printf '%s\n' "$@" | sed 's/=/ = /'; }

expect_captions() {
  expect_text "password label" "$1" "$(drv control-text "$main_window" Static 2)"
  expect_text "destination label" "$2" "$(drv control-text "$main_window" Static 0)"
  expect_text "OK button" "$3" "$(drv control-text "$main_window" Button 0)"
  expect_text "exit button" "$4" "$(drv control-text "$main_window" Button 1)"
}

# Screenshots the run until the progress bar shows its colour; the last shot is kept.
expect_bar_colour() {
  local shot=$1 want=$2 x y w h i
  read -r x y w h <<<"$(drv control-rect "$main_window" msctls_progress32 0)"
  for i in $(seq 200); do
    kill -0 "$program_pid" 2>/dev/null || break
    screenshot "$shot"
    [ "$(pixel "$shot" $((x + 2)) $((y + h / 2)))" = "$want" ] && return 0
  done
  fail "the progress bar never showed #$want during the run"
}

# random_files FOLDER COUNT SIZE: files f0000.bin ... of SIZE random bytes each.
random_files() {
  mkdir -p "$1" && head -c $(($2 * $3)) /dev/urandom | split -b "$3" -d -a 4 --additional-suffix=.bin - "$1/f"
}

# A folder of files for a run that lasts: many small files keep the bar moving for seconds.
big_tree() {
  mkdir -p "$1/tree/docs/deep/er" "$1/tree/B$(printf '\xc3\xbc')cher"
  echo "first file" >"$1/tree/a.txt"
  seq 1 20000 >"$1/tree/docs/numbers.txt"
  head -c 100000 /dev/urandom >"$1/tree/docs/deep/er/random.bin"
  echo "Umlaute im Namen" >"$1/tree/B$(printf '\xc3\xbc')cher/$(printf '\xc3\x9c')bersicht.txt"
  random_files "$1/tree/many" 1500 8192
}

# A case's input folder with one small file, x.txt.
one_file_inputs() { echo "x" >"$(inputs "$1")/x.txt"; }

# open_package CASE [sdfpack options and inputs]: packs, starts and waits for the window.
open_package() {
  pack "$@" || return 1
  launch "$1"
  wait_window "$main_caption"
}

# The run's error box: shown once, closed by Return, and no second one follows.
expect_run_error_closed_by_return() {
  wait_window "SDF Fehler" 60 || return 1
  expect_text "error box" 'Fehler beim Entschl\xfcsseln! M\xf6glicherweise ist das Paket fehlerhaft \xfcbertragen worden' \
    "$(drv box-text 'SDF Fehler')"
  press Return
  expect_no_second_box "SDF Fehler" "error box" || return 1
}

# --- cases ---------------------------------------------------------------------------------

# The bytes of a program's resource of type 24 (the application manifest), as the loader finds
# them through the resource directory.
manifest_of() {
  local objdump=x86_64-w64-mingw32-objdump rva size base vma offset
  read -r rva size <<<"$($objdump -p "$1" |
    awk '/Entry: ID: 0x000018/ { m = 1 } m && /Leaf:/ { gsub(",", ""); print $4, $6; exit }')"
  [ -n "$size" ] || return 1
  base=$($objdump -p "$1" | awk '$1 == "ImageBase" { print $2 }')
  read -r vma offset <<<"$($objdump -h "$1" | awk '$2 == ".rsrc" { print $4, $6 }')"
  tail -c +$((0x$offset + rva - (0x$vma - 0x$base) + 1)) "$1" | head -c $((size))
}

# expect_manifest FILE: run as the invoker, Windows 7 to 11, scaled by the program itself.
expect_manifest() {
  local manifest id
  manifest=$(manifest_of "$1") || { fail "no application manifest among the resources"; return; }
  grep -q '<requestedExecutionLevel level="asInvoker"' <<<"$manifest" ||
    fail "the manifest does not ask to run as the invoker"
  # Windows 7, 8, 8.1, and 10 and 11.
  for id in 35138b9a-5d96-4fbd-8e2d-a2440225f93a 4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38 \
    1f676c76-80e1-4239-95bb-83d0f6d0da78 8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a; do
    grep -q "<supportedOS Id=\"{$id}\"/>" <<<"$manifest" || fail "the manifest does not name the Windows of $id"
  done
  grep -q '<dpiAwareness[^>]*>PerMonitorV2, System</dpiAwareness>' <<<"$manifest" ||
    fail "the manifest asks for no per-monitor scaling"
  grep -q '<dpiAware[^>]*>true</dpiAware>' <<<"$manifest" || fail "the manifest has no system-wide fallback"
}

case_exe_as_shipped() {
  local size imports
  size=$(stat -c %s "$decryptor")
  [ "$size" -le 262144 ] || fail "sdfdecrypt.exe is $size bytes, more than 256 KiB"
  # What the loader resolves at start must be known DLLs of the system: nothing beside the
  # program is ever needed or picked up. ntdll.dll is in every process before the program.
  imports=$(x86_64-w64-mingw32-objdump -p "$decryptor" | sed -n 's/^\s*DLL Name: //p' | tr '[:upper:]' '[:lower:]')
  local dll
  for dll in $imports; do
    case " ntdll.dll kernel32.dll user32.dll gdi32.dll shell32.dll ole32.dll msvcrt.dll " in
      *" $dll "*) ;;
      *) fail "imports $dll at load time, which is no known DLL" ;;
    esac
  done
  strings -el "$decryptor" | grep -qx 'SDF decryptor' || fail "no version information"
  x86_64-w64-mingw32-objdump -h "$decryptor" | grep -q '\.rsrc' || fail "no resources (icon)"
  expect_manifest "$decryptor"
}

case_default_window() {
  one_file_inputs default_window
  open_package default_window x.txt || return
  expect_eq "outer rectangle" "176 157 672 453" "$(drv window-rect "$main_caption")"
  expect_eq "focus at first show" "Edit 0" "$(drv focused-class "$main_caption")"
  expect_captions 'Passworteingabe' 'Zielverzeichnis' 'OK' 'Beenden'
  mouse_away
  screenshot default_window
  expect_design default_window "${calm_design[@]}"
  # The window alone, as the README shows it (docs/default-window.png is a copy).
  local x y w h
  read -r x y w h <<<"$(drv window-rect "$main_caption")"
  convert "$e2e_artifacts/default_window.png" -crop "${w}x${h}+${x}+${y}" +repage \
    "$e2e_artifacts/default_window_alone.png"
  click_control Button 1
  expect_exit_0 20
}

case_initial_colours() {
  one_file_inputs initial_colours
  open_package initial_colours --colors initial x.txt || return
  mouse_away
  screenshot initial_colours
  expect_design initial_colours "${initial_design[@]}"
  click_control Button 1
  expect_exit_0 20
}

case_english_texts() {
  one_file_inputs english_texts
  open_package english_texts --language en x.txt || return
  expect_captions 'Password' 'Destination' 'OK' 'Exit'
  type_text "not-the-password"
  press Return Tab Return
  wait_window "SDF-Error" 30 || return
  expect_text "error box text" 'Checksum not valid' "$(drv box-text SDF-Error)"
  screenshot english_error
  click_box_button SDF-Error OK
  drv wait-gone SDF-Error 10 || fail "the error box stayed"
  click_control Button 1
  expect_exit_0 20
}

case_custom_colours() {
  local in
  in=$(inputs custom_colours)
  big_tree "$in"
  colours_file "${custom_design[@]}" >"$in/colours.txt"
  open_package custom_colours --colors colours.txt tree || return
  mouse_away
  screenshot custom_colours
  expect_design custom_colours "${custom_design[@]}"
  fill_in 'C:\e2e\custom_colours\out'
  press Return
  expect_bar_colour custom_colours_run "$(rgb_of "$(design_value ProgressBarColor "${custom_design[@]}")")"
  expect_exit_0 120
}

case_extract_nested() {
  local in out
  in=$(inputs extract_nested)
  big_tree "$in"
  open_package extract_nested tree || return
  fill_in 'C:\e2e\extract_nested\out'
  press Return
  expect_bar_colour extract_nested_run "$(rgb_of "$(design_value ProgressBarColor "${calm_design[@]}")")"
  expect_exit_0 120
  out=$WINEPREFIX/drive_c/e2e/extract_nested/out
  same_tree "$in/tree" "$out/tree"
  explorer_opened 'C:\e2e\extract_nested\out' 10 || fail "no Explorer window was asked for the destination"
  expect_no_temp_files
}

case_enter_keys() {
  local in
  in=$(inputs enter_keys)
  echo "entered" >"$in/e.txt"
  open_package enter_keys e.txt || return
  type_text "$password"
  press Return
  expect_eq "focus after Enter in the password field" "Edit 1" "$(drv focused-class "$main_caption")"
  press End shift+Home
  type_text 'C:\e2e\enter_keys\out'
  press Tab
  expect_eq "focus after Tab" "Button 0" "$(drv focused-class "$main_caption")"
  press Return
  expect_exit_0 30
  cmp -s "$in/e.txt" "$WINEPREFIX/drive_c/e2e/enter_keys/out/e.txt" || fail "Enter on OK extracted nothing"
}

case_wrong_password() {
  local attempt
  one_file_inputs wrong_password
  open_package wrong_password x.txt || return
  type_text "wrong"
  for attempt in 1 2 3; do
    click_control Button 0
    wait_window "SDF Fehler" 30 || return
    expect_text "box $attempt" 'Pr\xfcfsummenfehler' "$(drv box-text 'SDF Fehler')"
    [ "$attempt" = 1 ] && screenshot wrong_password
    click_box_button 'SDF Fehler' OK
    drv wait-gone 'SDF Fehler' 10 || fail "box $attempt stayed"
  done
  expect_exit_0 20
  expect_eq "files beside the package" "wrong_password.exe" "$(ls "$WINEPREFIX/drive_c/e2e/wrong_password")"
}

# expect_no_second_box CAPTION WHAT: the box just closed by Return stays gone; its key's release
# must not reach the OK button as an Enter of its own and start the next run.
expect_no_second_box() {
  drv wait-gone "$1" 10 || { fail "$2: the box stayed"; return 1; }
  sleep 1.5
  drv wait-window "$1" 0 >/dev/null && { fail "$2: Return on the box started another run"; return 1; }
  drv wait-window "$main_window" 0 >/dev/null || { fail "$2: the window closed"; return 1; }
}

# Keyboard only: Enter in the password field, Enter on OK, Return on each box. Two wrong
# passwords show two boxes and leave the window open; its close control then ends it.
case_return_on_box() {
  local attempt
  one_file_inputs return_on_box
  open_package return_on_box x.txt || return
  type_text "wrong"
  press Return
  expect_eq "focus after Enter in the password field" "Edit 1" "$(drv focused-class "$main_caption")"
  press Tab
  for attempt in 1 2; do
    expect_eq "focus before attempt $attempt" "Button 0" "$(drv focused-class "$main_caption")"
    press Return
    wait_window "SDF Fehler" 30 || return
    expect_text "box $attempt" 'Pr\xfcfsummenfehler' "$(drv box-text 'SDF Fehler')"
    press Return
    expect_no_second_box "SDF Fehler" "box $attempt" || return
  done
  press alt+F4
  expect_exit_0 20
}

# A run that fails on a damaged entry leaves the window usable: Return closes the error box
# without a new run, and the exit button ends the program.
case_damaged_entry() {
  local in package
  in=$(inputs damaged_entry)
  seq 1 50000 >"$in/numbers.txt"
  pack damaged_entry numbers.txt || return
  # The body follows the decryptor; 4 KiB into it lies inside the entry's compressed contents.
  package=$WINEPREFIX/drive_c/e2e/damaged_entry/damaged_entry.exe
  damage_body "$package" 4096
  launch damaged_entry
  wait_window "$main_caption" || return
  fill_in 'C:\e2e\damaged_entry\out'
  press Return
  expect_run_error_closed_by_return || return
  expect_text "exit button after the failed run" 'Beenden' "$(drv control-text "$main_window" Button 1)"
  click_control Button 1
  expect_exit_0 20
}

case_notice_no() {
  one_file_inputs notice_no
  pack notice_no --notice "$(printf 'Nur f\xc3\xbcr Tests. Weiter?')" x.txt || return
  launch notice_no
  wait_window Hinweis 30 || return
  expect_text "notice" 'Nur f\xfcr Tests. Weiter?' "$(drv box-text Hinweis)"
  drv button-rect Hinweis Yes >/dev/null || fail "the notice has no Yes button"
  screenshot notice
  click_box_button Hinweis No
  expect_exit_0 20
  expect_eq "files beside the package" "notice_no.exe" "$(ls "$WINEPREFIX/drive_c/e2e/notice_no")"
  expect_no_temp_files
}

case_setup_marker() {
  local in marker
  in=$(inputs setup_marker)
  mkdir -p "$in/setup"
  cp "$marker_exe" "$in/setup/setup.exe"
  echo "read me" >"$in/setup/readme.txt"
  rm -rf "$(temp_folder)/sfd_inst"
  open_package setup_marker --setup --run setup/setup.exe setup || return
  expect_text "destination label" 'Installationsmodus' "$(drv control-text "$main_window" Static 0)"
  expect_eq "destination field shown" 0 "$(drv visible "$main_window" Edit 1)"
  type_text "$password"
  press Return
  expect_eq "focus after Enter" "Button 0" "$(drv focused-class "$main_caption")"
  press Return
  expect_exit_0 30
  marker=$(temp_folder)/sfd_inst/setup/marker.txt
  local i
  for i in $(seq 100); do [ -f "$marker" ] && break; sleep 0.1; done
  [ -f "$marker" ] || { fail "the setup program left no marker in sfd_inst"; return; }
  grep -qi 'Temp\\sfd_inst\\setup\\setup.exe$' "$marker" ||
    fail "the setup program ran from $(cat "$marker")"
}

# start_many_entries NAME COUNT DEST: a package of COUNT random files of 4 KiB under many/
# (a run of some seconds), started and confirmed with the destination DEST. Returns once the
# status line names an entry, leaving its number in started; the inputs are in many_in.
start_many_entries() {
  local i status=""
  many_in=$(inputs "$1")
  random_files "$many_in/many" "$2" 4096
  started=-1
  open_package "$1" many || return 1
  fill_in "$3"
  press Return
  for i in $(seq 200); do
    status=$(drv control-text "$main_window" Static 1 | tr -d '\r')
    [[ $status =~ f([0-9]+)\.bin ]] && { started=$((10#${BASH_REMATCH[1]})); return 0; }
    sleep 0.05
  done
  fail "no entry name in the status line (\"$status\")"
  return 1
}

case_cancel_between_entries() {
  local i count=3000 exit_rect
  start_many_entries cancel_between_entries "$count" 'C:\e2e\cancel_between_entries\out' || return
  exit_rect=$(drv control-rect "$main_window" Button 1)
  click_rect "$exit_rect"
  expect_exit_0 60
  local out=$WINEPREFIX/drive_c/e2e/cancel_between_entries/out/many done
  done=$(find "$out" -type f 2>/dev/null | wc -l)
  [ "$done" -ge "$started" ] && [ "$done" -lt "$count" ] ||
    fail "Abbruch at entry $started left $done of $count files"
  for i in $(seq 0 $((done - 1))); do
    local file
    file=$(printf 'f%04d.bin' "$i")
    cmp -s "$many_in/many/$file" "$out/$file" || fail "$file is not whole, or not the next in order"
  done
  explorer_opened 'C:\e2e\cancel_between_entries\out' 2 && fail "a cancelled run opened the folder view"
  expect_no_temp_files
}

# The window's close control during a run does not cancel it: the run goes on to its end,
# with its window and package still there, and then the program ends.
case_close_during_run() {
  start_many_entries close_during_run 1500 'C:\e2e\close_during_run\out' || return
  press alt+F4
  expect_exit_0 90
  same_tree "$many_in/many" "$WINEPREFIX/drive_c/e2e/close_during_run/out/many" ||
    fail "closing the window during the run lost files"
  explorer_opened 'C:\e2e\close_during_run\out' 5 || fail "the finished run did not open the folder view"
  expect_no_temp_files
}

# The window at 144 dpi: the layout's lengths times 1.5 (the client area within a pixel,
# controls at their scaled places), centred, the gradient over the whole panel, the picture's
# drawing rules on the picture scaled alike.
case_dpi_144() {
  local in cx cy cw ch w96 h96
  in=$(inputs dpi_144)
  echo "x" >"$in/x.txt"
  convert -size 200x100 xc:red -fill lime -draw 'rectangle 0,0 23,23' -fill blue \
    -draw 'rectangle 176,76 199,99' -type TrueColor "BMP3:$in/picture.bmp"
  colours_file "${calm_design[@]}" >"$in/colours.txt"
  open_package dpi_144 --colors colours.txt --picture picture.bmp --picture-fit none x.txt || return
  read -r _ _ w96 h96 <<<"$(drv client-rect "$main_caption")"
  click_control Button 1
  expect_exit_0 20
  set_log_pixels 144
  launch dpi_144
  wait_window "$main_caption" || { set_log_pixels 96; return; }
  mouse_away
  screenshot dpi_144
  dpi_144_checks "$w96" "$h96"
  click_control Button 1
  expect_exit_0 20
  set_log_pixels 96
}

# x1.5 as the program scales: rounded half up.
s15() { echo $((($1 * 3 + 1) / 2)); }

within_a_pixel() { [ $(($2 - $3)) -le 1 ] && [ $(($3 - $2)) -le 1 ] || fail "$1: expected $2 (within a pixel), got $3"; }

dpi_144_checks() {
  local w96=$1 h96=$2 cx cy cw ch wx wy ww wh
  read -r cx cy cw ch <<<"$(drv client-rect "$main_caption")"
  within_a_pixel "client width" $((w96 * 3 / 2)) "$cw"
  within_a_pixel "client height" $((h96 * 3 / 2)) "$ch"
  read -r wx wy ww wh <<<"$(drv window-rect "$main_caption")"
  expect_eq "window centred" "$(((1024 - ww) >> 1)) $(((768 - wh) >> 1))" "$wx $wy"
  local strip=$(s15 40) c1 c2 n
  c1=$(design_value GradientColor1 "${calm_design[@]}")
  c2=$(design_value GradientColor2 "${calm_design[@]}")
  n=$((ch - strip))
  expect_pixel dpi_144 "gradient's first row" $((cx + 5)) $((cy + strip)) "$(gradient_row "$c1" "$c2" 0 "$n")"
  expect_pixel dpi_144 "gradient's last row" $((cx + 5)) $((cy + ch - 1)) "$(gradient_row "$c1" "$c2" $((n - 1)) "$n")"
  # The buttons in the order they are made, with their places at 96 dpi and their faces.
  local places=("544 200 105 73" "544 304 105 81" "232 32 25 22" "232 120 25 22")
  local faces=(OkButtonColor ExitButtonColor RevealButtonColor BrowseButtonColor) i l t w h
  for i in 0 1 2 3; do
    read -r l t w h <<<"${places[$i]}"
    local want
    want="$((cx + $(s15 "$l"))) $((cy + strip + $(s15 "$t"))) $(($(s15 $((l + w))) - $(s15 "$l"))) $(($(s15 $((t + h))) - $(s15 "$t")))"
    expect_eq "${faces[$i]%Color} place" "$want" "$(drv control-rect "$main_window" Button "$i")"
    read -r l t w h <<<"$want"
    expect_pixel dpi_144 "${faces[$i]%Color} face" $((l + 7)) $((t + 7)) \
      "$(rgb_of "$(design_value "${faces[$i]}" "${calm_design[@]}")")"
  done
  # The picture, 300 by 150 at this dpi, against the right edge of its box of 578 by 278.
  local px py pw ph
  read -r px py pw ph <<<"$(drv control-rect "$main_window" SdfPaintBox 0)"
  expect_eq "picture box" "$(s15 385) $(s15 185)" "$pw $ph"
  local left=$((pw - 300))
  expect_pixel dpi_144 "box left of the picture" $((px + left - 3)) $((py + 10)) C0DCC0
  expect_pixel dpi_144 "box below the picture" $((px + pw - 3)) $((py + 153)) C0DCC0
  expect_pixel dpi_144 "picture's top-left corner" $((px + left + 5)) $((py + 5)) 00FF00
  expect_pixel dpi_144 "picture's bottom-right corner" $((px + pw - 5)) $((py + 145)) 0000FF
}

# Ctrl+A in the destination field selects its text, so that typing replaces it.
case_ctrl_a() {
  local in
  in=$(inputs ctrl_a)
  echo "chosen" >"$in/c.txt"
  open_package ctrl_a c.txt || return
  type_text "$password"
  press Return
  press ctrl+a
  type_text 'C:\e2e\ctrl_a\out'
  expect_text "destination after Ctrl+A and typing" 'C:\\e2e\\ctrl_a\\out' \
    "$(drv control-text "$main_window" Edit 1)"
  press Tab Return
  expect_exit_0 30
  cmp -s "$in/c.txt" "$WINEPREFIX/drive_c/e2e/ctrl_a/out/c.txt" || fail "nothing extracted to the typed folder"
}

case_reveal_twice() {
  one_file_inputs reveal_twice
  open_package reveal_twice x.txt || return
  type_text "abc"
  click_control Button 2
  expect_eq "password character after one click" 0 "$(drv password-char "$main_window" Edit 0)"
  click_control Button 2
  expect_eq "password character after two clicks" 42 "$(drv password-char "$main_window" Edit 0)"
  expect_eq "password kept" abc "$(drv control-text "$main_window" Edit 0 | tr -d '\r')"
  mouse_away
  screenshot reveal_twice
  click_control Button 1
  expect_exit_0 20
}

# picture_case W H: a picture of W by H, red with a green block at its top-left corner and a
# blue one at its bottom-right, in a package; then the box's pixels by the drawing rules.
picture_case() {
  local name=picture_$1x$2 w=$1 h=$2
  one_file_inputs "$name"
  convert -size "${w}x$h" xc:red -fill lime -draw 'rectangle 0,0 23,23' -fill blue \
    -draw "rectangle $((w - 24)),$((h - 24)) $((w - 1)),$((h - 1))" -type TrueColor \
    "BMP3:$e2e_work/in/$name/picture.bmp"
  open_package "$name" --picture picture.bmp --picture-fit none x.txt || return
  mouse_away
  screenshot "$name"
  local px py pw ph
  read -r px py pw ph <<<"$(drv control-rect "$main_window" SdfPaintBox 0)"
  [ "$pw $ph" = "385 185" ] || fail "picture box is $pw by $ph"
  picture_points "$name" "$px" "$py" "$w" "$h"
  click_control Button 1
  expect_exit_0 20
}

# The points of each rule, in box coordinates: a smaller picture sits at the top-right corner,
# a larger one is stretched to the whole box, an equal one fills it.
picture_points() {
  local shot=$1 x=$2 y=$3 w=$4 h=$5 green=00FF00 blue=0000FF red=FF0000 back=C0DCC0
  if [ "$w" -lt 385 ] || [ "$h" -lt 185 ]; then
    local left=$((385 - w))
    expect_pixel "$shot" "box left of the picture" $((x + left - 2)) $((y + 10)) $back
    expect_pixel "$shot" "box below the picture" $((x + 382)) $((y + h + 2)) $back
    expect_pixel "$shot" "picture's top-left corner" $((x + left + 3)) $((y + 3)) $green
    expect_pixel "$shot" "picture's bottom-right corner" $((x + 382)) $((y + h - 3)) $blue
  else
    expect_pixel "$shot" "top-left corner" $((x + 3)) $((y + 3)) $green
    expect_pixel "$shot" "middle" $((x + 192)) $((y + 92)) $red
    expect_pixel "$shot" "bottom-right corner" $((x + 381)) $((y + 181)) $blue
  fi
}

case_picture_385x185() { picture_case 385 185; }
case_picture_200x100() { picture_case 200 100; }
case_picture_500x300() { picture_case 500 300; }

# The decryptor killed while an entry is in progress leaves no temporary file behind: both of
# an entry's files are opened so that the system deletes them when their last handle closes.
case_killed_during_entry() {
  local in tmp i pid seen=
  in=$(inputs killed_during_entry)
  mkdir -p "$in/big"
  # Large enough that the run is still inside the entry when it is killed: a run is fast now.
  head -c 268435456 /dev/urandom >"$in/big/large.bin"
  open_package killed_during_entry big || return
  fill_in 'C:\e2e\killed\out'
  tmp=$(temp_folder)
  press Return
  for i in $(seq 600); do
    [ -n "$(find "$tmp" -maxdepth 1 -iname 'dec*.tmp' 2>/dev/null)" ] && { seen=1; break; }
    sleep 0.05
  done
  [ -n "$seen" ] || { fail "no dec*.tmp appeared during the run"; return; }
  # The Windows process of this prefix, as Wine shows its command line (not its launcher).
  for pid in $(ps -eo pid=,args= | awk '$2 ~ /killed_during_entry\.exe$/ {print $1}'); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" &&
      kill -9 "$pid" 2>/dev/null
  done
  wait_program 20
  for i in $(seq 50); do
    [ -z "$(find "$tmp" -maxdepth 1 \( -iname 'raw*.tmp' -o -iname 'dec*.tmp' \) 2>/dev/null)" ] && break
    sleep 0.1
  done
  expect_no_temp_files
}
