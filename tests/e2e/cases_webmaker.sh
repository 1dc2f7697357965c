# shellcheck shell=bash
# A package made in the maker page (headless Chromium, tests/web/maker.py) opens in the
# decryptor: the notice answered, the password typed, the nested folder with umlaut names
# extracted byte-equal. Sourced after lib.sh and cases.sh.

case_webmaker_package() {
  local kept=$e2e_work/webmaker jobs=${SDF_JOBS:-$(nproc)} out=$WINEPREFIX/drive_c/e2e/webmaker
  (cd "$e2e_root" && { [ -f build/web/sdf-maker.html ] || bash scripts/web-build.sh; } &&
    cmake --build build/native --target sdfx -j"$jobs" &&
    { [ tests/web/node_modules/.package-lock.json -nt tests/web/package-lock.json ] ||
      (cd tests/web && npm ci --no-audit --no-fund --loglevel=error); }) >"$e2e_work/webmaker.log" 2>&1 ||
    { fail "building the maker page: $(tail -1 "$e2e_work/webmaker.log")"; return; }
  rm -rf "$kept" "$out" && mkdir -p "$out"
  (cd "$e2e_root" && SDF_MAKER_KEEP=$kept SDF_MAKER_PASSWORD=$password python3 tests/web/maker.py chromium \
      build/web/sdf-maker.html build/web/sdf-reader.html "$sdfpack" build/native/tools/sdfx/sdfx \
      "$decryptor" build/e2e-artifacts/webmaker keep) >"$e2e_work/webmaker.log" 2>&1 ||
    { fail "the maker page: $(grep -m1 FAIL "$e2e_work/webmaker.log")"; return; }
  cp "$kept/webmaker.exe" "$out/webmaker.exe"
  launch webmaker
  wait_window Hinweis 30 || return
  click_box_button Hinweis Yes
  wait_window "$main_caption" || return
  fill_in 'C:\e2e\webmaker\out'
  press Return
  expect_exit_0 120
  same_tree "$kept/in" "$out/out"
}

cases+=(webmaker_package)
