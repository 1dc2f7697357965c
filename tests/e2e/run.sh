#!/usr/bin/env bash
# End-to-end tests of the decryptor as shipped: build/windows/app/sdfdecrypt.exe with packages
# made by the native sdfpack, run under Wine on a private Xvfb display and driven as a user
# would (xdotool types and clicks; tests/e2e/driver.exe only finds and inspects windows).
# One line per case, then "N passed, N failed"; exit code 1 when any case failed.
# Screenshots are kept in build/e2e-artifacts/.
#
#   tests/e2e/run.sh [CASE...]    all cases, or the named ones (see `cases` below)
set -uo pipefail
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
cases=(exe_as_shipped default_window initial_colours sdfpack_exe native_paths english_texts custom_colours
  extract_nested enter_keys wrong_password return_on_box damaged_entry killed_during_entry
  notice_no setup_marker cancel_between_entries close_during_run reveal_twice
  picture_385x185 picture_200x100 picture_500x300 ctrl_a signed_package download_mark
  no_download_mark dpi_144 link_in_destination setup_folder_link)

# Each further file of cases adds its names to the list: cases_TOPIC.sh with cases+=(...).
shopt -s nullglob
for cases_file in "$(dirname "${BASH_SOURCE[0]}")"/cases.sh "$(dirname "${BASH_SOURCE[0]}")"/cases_*.sh \
  "$(dirname "${BASH_SOURCE[0]}")"/maker_cases.sh; do
  # shellcheck source=/dev/null
  source "$cases_file"
done
shopt -u nullglob

build_programs() {
  local preset jobs=${SDF_JOBS:-$(nproc)}
  for preset in native windows; do
    [ -f "$e2e_root/build/$preset/CMakeCache.txt" ] || cmake --preset "$preset" || return 1
  done
  cmake --build "$e2e_root/build/native" --target sdfpack sdfx -j"$jobs" &&
    cmake --build "$e2e_root/build/windows" --target sdfdecrypt sdfpack sdfx e2e_driver e2e_marker e2e_console -j"$jobs"
}

check_tools() {
  local tool missing=()
  for tool in Xvfb xdpyinfo xdotool import convert wine wineserver winepath iconv \
    x86_64-w64-mingw32-objdump; do
    command -v "$tool" >/dev/null || missing+=("$tool")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "e2e: missing ${missing[*]}; scripts/deps.sh installs them" >&2
  return 1
}

passed=0
failed=0
run_case() {
  local name=$1 case_start=$SECONDS
  fresh_wine
  clear_temp_files
  case_errors=()
  if declare -F "case_$name" >/dev/null; then
    "case_$name"
  else
    fail "no such case"
  fi
  local took=$((SECONDS - case_start))
  if [ ${#case_errors[@]} -eq 0 ]; then
    passed=$((passed + 1))
    printf 'passed  %3ds  %s\n' "$took" "$name"
  else
    failed=$((failed + 1))
    printf 'FAILED  %3ds  %s: %s\n' "$took" "$name" "${case_errors[0]}"
    local more
    for more in "${case_errors[@]:1}"; do printf '                %s\n' "$more"; done
  fi
}

main() {
  check_tools || exit 1
  mkdir -p "$e2e_work" "$e2e_artifacts"
  build_programs >"$e2e_work/build.log" 2>&1 || {
    echo "e2e: the build failed (see $e2e_work/build.log)" >&2
    exit 1
  }
  trap stop_everything EXIT
  start_display || exit 1
  prepare_prefix || { echo "e2e: the Wine prefix could not be made" >&2; exit 1; }

  local name
  for name in "${@:-${cases[@]}}"; do run_case "$name"; done
  fresh_wine
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}

main "$@"
