# shellcheck shell=bash
# Packages made to hurt the one who opens them, in the real window under Wine.

# A damaged entry halfway through a run: by the time the error box shows, its file is gone (half
# a file, or all of it with wrong bytes, would pass for sound); the file before it stays whole.
case_damaged_file_removed() {
  local in dir package
  in=$(inputs damaged_file_removed)
  echo "first" >"$in/a.txt"
  seq 1 1500000 >"$in/report.txt"
  echo "last" >"$in/z.txt"
  pack damaged_file_removed a.txt report.txt z.txt || return
  dir=$WINEPREFIX/drive_c/e2e/damaged_file_removed
  package=$dir/damaged_file_removed.exe
  # a.txt's entry takes a few dozen bytes; 1 MiB into the body lies inside report.txt's.
  damage_body "$package" 1048576
  launch damaged_file_removed
  wait_window "$main_caption" || return
  fill_in 'C:\e2e\damaged_file_removed\out'
  press Return
  wait_window "SDF Fehler" 120 || return
  [ -e "$dir/out/report.txt" ] &&
    fail "report.txt stands while the error box shows ($(stat -c %s "$dir/out/report.txt") bytes)"
  cmp -s "$in/a.txt" "$dir/out/a.txt" || fail "a.txt, written before the damaged entry, is not whole"
  [ -e "$dir/out/z.txt" ] && fail "the run went on past the damaged entry"
  press Return
  expect_no_second_box "SDF Fehler" "error box" || return
  click_control Button 1
  expect_exit_0 20
}

cases+=(damaged_file_removed)

# description_case NAME GENERATOR SHOWN: a package whose description GENERATOR writes; the
# window must show within seconds (the rich-edit control crashes on deep nesting and stalls for
# minutes on millions of groups), its description control holding SHOWN.
description_case() {
  local in started
  in=$(inputs "$1")
  echo "x" >"$in/x.txt"
  "$2" >"$in/description.rtf"
  pack "$1" --description description.rtf x.txt || return
  started=$(date +%s)
  launch "$1"
  wait_window "$main_caption" 30 || return
  [ $(($(date +%s) - started)) -le 20 ] || fail "the window took $(($(date +%s) - started)) s"
  expect_text "the description" "$3" "$(drv control-text "$main_window" RichEdit20A 0)"
  click_control Button 1
  expect_exit_0 20
}

sound_description() { printf '{\\rtf1 Ein {\\b kurzer} Text}'; }
nested_braces() { printf '{\\rtf1 '; head -c 2000000 /dev/zero | tr '\0' '{'; printf 'x'; }
# {\b x} ten million times: 60 MB that deflate takes to a few hundred KiB.
bold_groups() {
  printf '{\\rtf1 '
  awk 'BEGIN { s = "{\\b x}"; for (i = 0; i < 16; i++) s = s s; for (i = 0; i < 152; i++) printf "%s", s }'
  printf '}'
}
# One word of 256,000 letters: the control's layout takes the square of a word's length.
long_word() { printf '{\\rtf1 '; head -c 256000 /dev/zero | tr '\0' 'a'; printf '}'; }
case_description_sound() { description_case description_sound sound_description 'Ein kurzer Text'; }
case_description_nested() { description_case description_nested nested_braces ''; }
case_description_groups() { description_case description_groups bold_groups ''; }
case_description_word() { description_case description_word long_word ''; }

cases+=(description_sound description_nested description_groups description_word)

# A signed package with a second entry in its certificate table: Windows judges only the
# first, so sdfx.exe fails the file rather than pass what it did not look at; so does sdfx.
case_two_signatures() {
  local in ca dir log=$e2e_work/two.log
  in=$(inputs two_signatures)
  echo "x" >"$in/x.txt"
  ca=$WINEPREFIX/drive_c/e2e/ca
  rm -rf "$ca"
  "$e2e_root/tests/support/make_test_ca.sh" "$ca" rsa || { fail "cannot make the test CA"; return; }
  pack two_signatures --sign --sign-pkcs12 "$ca/signer.p12" --sign-password-file "$ca/p12.pass" \
    x.txt || return
  dir=$WINEPREFIX/drive_c/e2e/two_signatures
  sdfx_exe_in two_signatures "$log" verify two_signatures.exe --ca 'C:\e2e\ca\ca.pem'
  expect_verify "one signature" 0 "valid" "$log"
  # An 8-byte-aligned second entry, and the table's size in the security directory made to
  # count it (PE32+: the directory's fifth entry).
  python3 - "$dir/two_signatures.exe" <<'PY' || { fail "cannot add a second signature"; return; }
import struct, sys
path = sys.argv[1]
data = bytearray(open(path, "rb").read())
pe = struct.unpack_from("<I", data, 0x3C)[0]
entry = pe + 24 + 112 + 4 * 8
offset, size = struct.unpack_from("<II", data, entry)
second = struct.pack("<IHH", 16, 0x200, 2) + b"garbage!"
data += second
struct.pack_into("<I", data, entry + 4, size + len(second))
open(path, "wb").write(data)
PY
  sdfx_exe_in two_signatures "$log" verify two_signatures.exe --ca 'C:\e2e\ca\ca.pem'
  expect_verify "two signatures" 4 "broken: its certificate table holds 2 signatures, and Windows checks only the first" "$log"
  "$e2e_root/build/native/tools/sdfx/sdfx" verify "$dir/two_signatures.exe" --ca "$ca/ca.pem" \
    >"$log" 2>&1 && fail "sdfx passes the file with two signatures: $(tr '\n' ' ' <"$log")"
}

cases+=(two_signatures)
