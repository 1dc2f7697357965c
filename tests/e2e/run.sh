#!/usr/bin/env bash
# End-to-end tests of the decryptor as shipped: build/windows/app/sdfdecrypt.exe with packages
# made by the native sdfpack, run under Wine on a private Xvfb display and driven as a user
# would (xdotool types and clicks; tests/e2e/driver.exe only finds and inspects windows).
# One line per case, then "N passed, N failed"; exit code 1 when any case failed.
# Screenshots are kept in build/e2e-artifacts/.
#
#   tests/e2e/run.sh [CASE...]    all cases, or the named ones (see `cases` below)
#   SDF_E2E_SHARDS=N              run them in N processes side by side (default: nproc/4, at most 3)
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
  # Everything a case runs is built here, before shards start side by side.
  cmake --build "$e2e_root/build/native" --target sdfpack sdfx sdf_tool_docs -j"$jobs" &&
    cmake --build "$e2e_root/build/windows" --target sdfdecrypt sdfpack sdfx sdfmake e2e_driver e2e_marker \
      e2e_console msi -j"$jobs"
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

# run_cases CASE...: in this process, on its own display and prefix.
run_cases() {
  trap stop_everything EXIT
  start_display || exit 1
  prepare_prefix || { echo "e2e: the Wine prefix could not be made" >&2; exit 1; }
  local name
  for name in "$@"; do run_case "$name"; done
  fresh_wine
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}

# run_shards N CASE...: N processes side by side, each with its own display, prefix and
# folder, the cases dealt out in turn; their lines are printed shard by shard, then the sum.
run_shards() {
  local shards=$1 i name
  shift
  local -a lists pids
  for ((i = 0; i < shards; i++)); do lists[i]=; done
  i=0
  for name in "$@"; do
    lists[i]+=" $name"
    i=$(((i + 1) % shards))
  done
  for ((i = 0; i < shards; i++)); do
    mkdir -p "$e2e_work/shard-$i"
    # shellcheck disable=SC2086
    SDF_E2E_WORK=$e2e_work/shard-$i SDF_E2E_SHARDS=1 SDF_E2E_BUILT=1 \
      bash "${BASH_SOURCE[0]}" ${lists[i]} >"$e2e_work/shard-$i/run.log" 2>&1 &
    pids[i]=$!
  done
  local status=0 total_passed=0 total_failed=0 line
  for ((i = 0; i < shards; i++)); do
    wait "${pids[i]}" || status=1
    while IFS= read -r line; do
      if [[ $line =~ ^([0-9]+)\ passed,\ ([0-9]+)\ failed$ ]]; then
        total_passed=$((total_passed + BASH_REMATCH[1]))
        total_failed=$((total_failed + BASH_REMATCH[2]))
      else
        printf '%s\n' "$line"
      fi
    done <"$e2e_work/shard-$i/run.log"
  done
  echo "$total_passed passed, $total_failed failed"
  [ "$status" -eq 0 ] && [ "$total_failed" -eq 0 ]
}

# Shards by default: one per four processors, at most three (cases that time a run or a
# cancel keep their margins that way).
default_shards() {
  local n=$(($(nproc) / 4))
  [ "$n" -lt 1 ] && n=1
  [ "$n" -gt 3 ] && n=3
  echo "$n"
}

main() {
  check_tools || exit 1
  mkdir -p "$e2e_work" "$e2e_artifacts"
  if [ -z "${SDF_E2E_BUILT:-}" ]; then
    build_programs >"$e2e_work/build.log" 2>&1 || {
      echo "e2e: the build failed (see $e2e_work/build.log)" >&2
      exit 1
    }
  fi
  local -a chosen=("${@:-${cases[@]}}")
  local shards=${SDF_E2E_SHARDS:-$(default_shards)}
  [ "$shards" -gt "${#chosen[@]}" ] && shards=${#chosen[@]}
  if [ "$shards" -gt 1 ]; then
    run_shards "$shards" "${chosen[@]}"
  else
    run_cases "${chosen[@]}"
  fi
}

main "$@"
