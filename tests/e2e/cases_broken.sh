# shellcheck shell=bash
# A file that is not a whole SDF file says so when it is started, instead of ending without a
# word: a download cut short, and the decryptor alone. Wine's system texts here are English, the
# language the box falls back to without the package's design.

# expect_refusal CASE TEXT CODE: the box without a window, Return, the program's exit code.
expect_refusal() {
  wait_window "SDF-Error" 30 || return
  expect_text "box of $1" "$2" "$(drv box-text 'SDF-Error')"
  drv wait-window "$main_window" 0 >/dev/null && fail "$1: a window came with the box"
  screenshot "$1"
  press Return
  wait_program 20
  expect_eq "exit code of $1" "$3" "$program_status"
}

case_cut_download() {
  local in package size
  in=$(inputs cut_download)
  head -c 300000 /dev/urandom >"$in/random.bin"
  pack cut_download random.bin || return
  package=$WINEPREFIX/drive_c/e2e/cut_download/cut_download.exe
  size=$(stat -c %s "$package")
  # As an interrupted download leaves it: the first part of the file.
  head -c $((size - 100000)) "$package" >"$package.part" && mv "$package.part" "$package"
  launch cut_download
  expect_refusal cut_download 'The file is damaged or incomplete. Please download it again.' 3
}

case_bare_decryptor() {
  rm -rf "$WINEPREFIX/drive_c/e2e/bare_decryptor" && mkdir -p "$WINEPREFIX/drive_c/e2e/bare_decryptor"
  cp "$decryptor" "$WINEPREFIX/drive_c/e2e/bare_decryptor/bare_decryptor.exe"
  launch bare_decryptor
  expect_refusal bare_decryptor 'This program holds no files.' 6
}

cases+=(cut_download bare_decryptor)
