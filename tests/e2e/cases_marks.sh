# shellcheck shell=bash
# The download mark end to end: a package started with a Zone.Identifier beside it gives every
# file it writes the same mark, and so does sdfx.exe reading it; an unmarked package gives none.
# Wine keeps the stream "NAME:Zone.Identifier" as a file of that name, which is what is looked at.

sdfx_exe=$e2e_root/build/windows/tools/sdfx/sdfx.exe

# expect_marks FOLDER [MARKFILE]: each file under FOLDER has a Zone.Identifier equal to
# MARKFILE; without MARKFILE, none has one.
expect_marks() {
  local folder=$1 want=${2:-} file files=0 marks
  while IFS= read -r -d '' file; do
    files=$((files + 1))
    if [ -n "$want" ]; then
      cmp -s "$want" "$file:Zone.Identifier" ||
        fail "${file#"$folder"/} is not marked as the package is"
    fi
  done < <(find "$folder" -type f ! -name '*:Zone.Identifier' -print0)
  expect_eq "files in $(basename "$folder")" 4 "$files"
  marks=$(find "$folder" -type f -name '*:Zone.Identifier' | wc -l)
  expect_eq "marks in $(basename "$folder")" "$([ -n "$want" ] && echo 4 || echo 0)" "$marks"
}

# mark_case NAME marked|unmarked: the window's run and sdfx.exe extract of the same package.
mark_case() {
  local name=$1 in dir mark=
  in=$(inputs "$name")
  mkdir -p "$in/docs/deep"
  echo "first" >"$in/a.txt"
  : >"$in/empty.txt"
  seq 1 30000 >"$in/docs/numbers.txt"
  head -c 70000 /dev/urandom >"$in/docs/deep/random.bin"
  dir=$WINEPREFIX/drive_c/e2e/$name
  rm -rf "$dir"
  pack "$name" a.txt empty.txt docs || return
  if [ "$2" = marked ]; then
    mark=$e2e_work/$name.mark
    printf '[ZoneTransfer]\r\nZoneId=3\r\nReferrerUrl=%s\r\nHostUrl=%s%s.exe\r\n' \
      https://example.org/files/ https://example.org/files/ "$name" >"$mark"
    cp "$mark" "$dir/$name.exe:Zone.Identifier"
  fi
  launch "$name"
  wait_window "$main_caption" || return
  fill_in "C:\\e2e\\$name\\out"
  press Return
  expect_exit_0 60
  cmp -s "$in/docs/deep/random.bin" "$dir/out/docs/deep/random.bin" ||
    fail "the run did not extract the files"
  expect_marks "$dir/out" "$mark"

  timeout 60 wine "$sdfx_exe" extract --password-file "$(winepath -w "$e2e_work/password")" \
    "C:\\e2e\\$name\\$name.exe" -o "C:\\e2e\\$name\\sdfx-out" >"$e2e_work/sdfx.log" 2>&1 ||
    { fail "sdfx.exe extract: $(tail -1 "$e2e_work/sdfx.log")"; return; }
  expect_marks "$dir/sdfx-out" "$mark"
}

case_download_mark() { mark_case download_mark marked; }
case_no_download_mark() { mark_case no_download_mark unmarked; }
