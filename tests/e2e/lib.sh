# shellcheck shell=bash
# Helpers of tests/e2e/run.sh: a private X display and Wine prefix, the programs under test,
# packages, the driver, user input and screenshots. Sourced, not run.
#
# Every wait has a limit, so that nothing hangs; a helper that fails says why through `fail`.

e2e_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# A shard of a parallel run has a folder of its own: its prefix, inputs and logs.
e2e_work=${SDF_E2E_WORK:-$e2e_root/build/e2e}
e2e_artifacts=$e2e_root/build/e2e-artifacts
sdfpack=$e2e_root/build/native/tools/sdfpack/sdfpack
decryptor=$e2e_root/build/windows/app/sdfdecrypt.exe
driver_exe=$e2e_root/build/windows/tests/e2e/e2e_driver.exe
marker_exe=$e2e_root/build/windows/tests/e2e/e2e_marker.exe

export WINEPREFIX=$e2e_work/prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64
# A resource file, as a desktop session has its database: with none Xlib looks for ~/.Xdefaults
# files again (and asks for the host name) on every lookup, and Wine looks up two font settings
# whenever it selects a font to paint text, which made the bare display slower than a user's.
export XENVIRONMENT=$e2e_work/x-resources
# Wine takes its locale from here: English system texts, the Windows-1252 code page.
export LC_ALL=C.UTF-8

# The main window's caption before a run; its class name during one (the caption is a percent).
main_caption='Belmorex \xA9'
main_window=class:SdfWindow
password=e2e-Kiwi-Pylon-4-Marsh

xvfb_pid=
program_pid=
case_errors=()

fail() { case_errors+=("$*"); }

# --- the display and the prefix ----------------------------------------------------------

start_display() {
  # Xvfb takes the first free display number itself and writes it once it listens: several
  # runs side by side never race for one number.
  local n= i
  printf 'sdf.display: e2e\n' >"$XENVIRONMENT"
  rm -f "$e2e_work/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$e2e_work/display" >"$e2e_work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for i in $(seq 100); do
    n=$(head -n 1 "$e2e_work/display" 2>/dev/null)
    [ -n "$n" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -n "$n" ]; then
    export DISPLAY=":$n"
    xdpyinfo >/dev/null 2>&1 && return 0
  fi
  echo "e2e: Xvfb did not start (see $e2e_work/xvfb.log)" >&2
  return 1
}

stop_everything() {
  wineserver -k 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=
}

# Made once by wine-run (which knows an interrupted creation); then every program of the
# prefix opens in one virtual desktop of the screen's size, as under explorer /desktop=, so
# that the window manager draws frames and the driver sees the same windows as the program.
# The screen is at 96 dpi, also after a case that changed it was interrupted.
prepare_prefix() {
  SDF_WINE_KEEP_SERVER=1 "$e2e_root/scripts/wine-run" "$driver_exe" temp-folder >/dev/null || return 1
  wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d sdfe2e /f >/dev/null 2>&1 &&
    wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v sdfe2e /d 1024x768 /f >/dev/null 2>&1 &&
    set_log_pixels 96
}

# set_log_pixels DPI: the prefix's screen setting, which Wine reads when its server starts.
set_log_pixels() {
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1 &&
    fresh_wine
}

# Ends every program of the prefix, so that each case starts alone.
fresh_wine() {
  wineserver -k 2>/dev/null
  wineserver -w 2>/dev/null
  program_pid=
}

# --- programs and packages ------------------------------------------------------------------

drv() { timeout 20 wine "$driver_exe" "$@" 2>/dev/null; }

# The Unix path of the user's temporary folder in the prefix.
temp_folder() { winepath -u "$(drv temp-folder | tr -d '\r')" 2>/dev/null; }

# pack CASE [sdfpack options and inputs]: C:\e2e\CASE\CASE.exe, alone in its folder, from the
# inputs in the case's folder; prints nothing, fails on sdfpack's error.
pack() {
  local name=$1
  shift
  rm -rf "$WINEPREFIX/drive_c/e2e/$name" && mkdir -p "$WINEPREFIX/drive_c/e2e/$name"
  printf '%s\n' "$password" >"$e2e_work/password"
  (cd "$e2e_work/in/$name" && "$sdfpack" --decryptor "$decryptor" \
      -o "$WINEPREFIX/drive_c/e2e/$name/$name.exe" --password-file "$e2e_work/password" "$@") \
    >"$e2e_work/sdfpack.log" 2>&1 || { fail "sdfpack: $(tail -1 "$e2e_work/sdfpack.log")"; return 1; }
}

# Input files of a case: inputs CASE, then create them under the folder it prints.
# damage_body PACKAGE OFFSET: 32 random bytes over the body that follows the decryptor, OFFSET
# bytes into it.
damage_body() {
  head -c 32 /dev/urandom | dd of="$1" bs=1 seek="$(($(stat -c %s "$decryptor") + $2))" conv=notrunc status=none
}

inputs() { rm -rf "$e2e_work/in/$1" && mkdir -p "$e2e_work/in/$1" && echo "$e2e_work/in/$1"; }

launch() {
  timeout 180 wine "C:\\e2e\\$1\\$1.exe" >/dev/null 2>&1 &
  program_pid=$!
}

# Waits for the program's end and sets program_status to its exit code (124: still running).
# Not in a subshell: only the shell that started the program can collect its status.
wait_program() {
  local limit=${1:-60} i
  for i in $(seq $((limit * 10))); do
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$program_pid" 2>/dev/null; then
    program_status=124
    return
  fi
  program_status=0
  wait "$program_pid" || program_status=$?
}

expect_exit_0() {
  wait_program "${1:-60}"
  [ "$program_status" = 0 ] || fail "the program did not end with exit code 0 (got $program_status)"
}

wait_window() {
  drv wait-window "$1" "${2:-30}" || { fail "no window \"$1\" within ${2:-30} s"; return 1; }
}

# --- comparing ---------------------------------------------------------------------------

# The bytes of a text as hexadecimal, so that Windows-1252 texts compare whatever the locale.
hex() { od -An -v -tx1 | tr -d ' \n'; }

# expect_text WHAT EXPECTED ACTUAL: EXPECTED is a printf format, so that it can spell
# Windows-1252 bytes as \xHH.
# shellcheck disable=SC2059
expect_text() {
  local want got
  want=$(printf "$2" | hex)
  got=$(printf '%s' "$3" | tr -d '\r' | hex)
  [ "$want" = "$got" ] || fail "$1: expected \"$(printf "$2" | iconv -f CP1252 -t UTF-8)\"," \
    "got \"$(printf '%s' "$3" | iconv -f CP1252 -t UTF-8 2>/dev/null)\""
}

expect_eq() { [ "$2" = "$3" ] || fail "$1: expected $2, got $3"; }

# --- user input ----------------------------------------------------------------------------

type_text() { xdotool type --delay 25 "$1"; sleep 0.2; }
press() { xdotool key --delay 60 "$@"; sleep 0.3; }

# click_rect "LEFT TOP WIDTH HEIGHT": a left click in the middle of a rectangle.
click_rect() {
  local x y w h
  read -r x y w h <<<"$1"
  [ -n "$h" ] || { fail "nothing to click"; return 1; }
  # No --sync: it waits for a motion that never comes when the pointer is there already.
  xdotool mousemove $((x + w / 2)) $((y + h / 2)) sleep 0.1 click 1
  sleep 0.3
}

click_control() { click_rect "$(drv control-rect "$main_window" "$1" "$2")"; }
click_box_button() { click_rect "$(drv button-rect "$1" "$2")"; }
mouse_away() { xdotool mousemove 1010 760; sleep 0.3; }

# Types the password and the destination into the window and moves the focus to OK, as a user
# would: Enter in the password field, select the old destination, type, Tab.
fill_in() {
  type_text "$password"
  press Return
  if [ -n "${1:-}" ]; then
    press End shift+Home
    type_text "$1"
  fi
  press Tab
}

# --- screenshots -----------------------------------------------------------------------------

screenshot() {
  mkdir -p "$e2e_artifacts"
  import -window root "$e2e_artifacts/$1.png"
}

# pixel SHOT X Y: the colour at a screen point as RRGGBB.
pixel() {
  convert "$e2e_artifacts/$1.png" -crop "1x1+$2+$3" -depth 8 txt:- |
    sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | tr a-f A-F
}

# A design colour 0x00BBGGRR as the screen's RRGGBB.
rgb_of() { printf '%02X%02X%02X' $(($1 & 0xFF)) $((($1 >> 8) & 0xFF)) $((($1 >> 16) & 0xFF)); }

expect_pixel() {
  local got
  got=$(pixel "$1" "$3" "$4")
  [ "$got" = "$5" ] || fail "$2 at ($3, $4): expected #$5, got #$got"
}

# Row i of n of the gradient from c1 to c2, per channel c1 + i * (c2 - c1) / n, truncated.
gradient_row() {
  local c1=$1 c2=$2 i=$3 n=$4 shift out=0
  for shift in 0 8 16; do
    local a=$(((c1 >> shift) & 0xFF)) b=$(((c2 >> shift) & 0xFF))
    out=$((out | ((a + i * (b - a) / n) << shift)))
  done
  rgb_of "$out"
}

# The no-raw/dec rule: no temporary file of the run is left behind.
expect_no_temp_files() {
  local left
  left=$(find "$(temp_folder)" -maxdepth 1 \( -iname 'raw*.tmp' -o -iname 'dec*.tmp' \) 2>/dev/null)
  [ -z "$left" ] || fail "temporary files left: $(echo "$left" | xargs -n1 basename | tr '\n' ' ')"
}

clear_temp_files() {
  find "$(temp_folder)" -maxdepth 1 \( -iname 'raw*.tmp' -o -iname 'dec*.tmp' \) -delete 2>/dev/null
}

# explorer_opened FOLDER SECONDS: within SECONDS, an explorer.exe of this prefix whose command
# line opens the Explorer-style view of FOLDER (a Windows path) starts. Wine shows each
# process's Windows command line.
explorer_opened() {
  local folder=$1 pid i
  for i in $(seq $((${2:-10} * 10))); do
    for pid in $(ps -eo pid=,args= | awk '/explorer\.exe \/n,\/e,/ {print $1}'); do
      tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" || continue
      tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -qiF "/n,/e,$folder" && return 0
    done
    sleep 0.1
  done
  return 1
}

# same_tree SOURCE COPY: every file of SOURCE is in COPY, byte-equal, and COPY holds no more.
same_tree() {
  local file count_source count_copy
  while IFS= read -r -d '' file; do
    cmp -s "$1/$file" "$2/$file" || { fail "extracted ${file#./} differs or is missing"; return 1; }
  done < <(cd "$1" && find . -type f -print0)
  count_source=$(find "$1" -type f | wc -l)
  count_copy=$(find "$2" -type f | wc -l)
  expect_eq "files extracted" "$count_source" "$count_copy"
}
