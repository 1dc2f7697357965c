# shellcheck shell=bash
# The Windows console tools' own system paths under Wine: signatures checked by Windows.
# Sourced by run.sh after lib.sh, cases.sh and maker_cases.sh.

# sdfx_exe CASE OUTPUT ARGUMENTS...: sdfx.exe in the case's folder; sets sdfx_status.
sdfx_exe_in() {
  local name=$1 output=$2
  shift 2
  sdfx_status=0
  (cd "$WINEPREFIX/drive_c/e2e/$name" && timeout 120 wine "$sdfx_exe" "$@") >"$output" 2>&1 ||
    sdfx_status=$?
}

# expect_verify WHAT STATUS LINE OUTPUT: the exit code and one line of the output.
expect_verify() {
  expect_eq "$1: exit code" "$2" "$sdfx_status"
  tr -d '\r' <"$4" | grep -qxF -- "$3" || fail "$1: no line \"$3\" in: $(tr '\r\n' '  ' <"$4")"
}

# sdfx.exe verify asks Windows: a package signed by a throw-away CA (RSA: Wine checks no ECDSA)
# is valid with that CA given, not trusted without it or with another CA, broken after one
# changed byte, and an unsigned one is not signed; sdfx.exe info names the signer.
case_sdfx_exe_verify() {
  local in ca dir log=$e2e_work/verify.log
  in=$(inputs sdfx_exe_verify)
  mkdir -p "$in/tree"
  seq 1 3000 >"$in/tree/numbers.txt"
  ca=$WINEPREFIX/drive_c/e2e/ca
  rm -rf "$ca"
  "$e2e_root/tests/support/make_test_ca.sh" "$ca" rsa || { fail "cannot make the test CA"; return; }
  pack sdfx_exe_verify --sign --sign-pkcs12 "$ca/signer.p12" --sign-password-file "$ca/p12.pass" \
    --sign-description "SDF e2e" tree || return
  dir=$WINEPREFIX/drive_c/e2e/sdfx_exe_verify
  sdfx_exe_in sdfx_exe_verify "$log" verify sdfx_exe_verify.exe --ca 'C:\e2e\ca\ca.pem'
  expect_verify "with its CA" 0 "valid" "$log"
  expect_verify "with its CA" 0 'chain: verifies to C:\e2e\ca\ca.pem' "$log"
  expect_verify "with its CA" 0 "signer: CN=SDF Test Signer, O=\"Example Senders\"" "$log"
  sdfx_exe_in sdfx_exe_verify "$log" verify sdfx_exe_verify.exe
  expect_verify "without a CA" 4 "chain: does not verify to a root Windows trusts: the chain does not lead to it" "$log"
  sdfx_exe_in sdfx_exe_verify "$log" verify sdfx_exe_verify.exe --ca 'C:\e2e\ca\other-ca.pem'
  expect_verify "with another CA" 4 "broken or not trusted" "$log"
  sdfx_exe_in sdfx_exe_verify "$log" info sdfx_exe_verify.exe
  expect_verify "info" 0 "signature: signed by CN=SDF Test Signer, O=\"Example Senders\" (issuer CN=SDF Test CA), digest valid, chain does not verify to a root Windows trusts" "$log"

  # One byte of the package changed: Windows' own digest of the file no longer matches.
  cp "$dir/sdfx_exe_verify.exe" "$dir/changed.exe"
  printf '\x55' | dd of="$dir/changed.exe" bs=1 seek=$(($(stat -c %s "$dir/changed.exe") - 9000)) \
    conv=notrunc 2>/dev/null
  sdfx_exe_in sdfx_exe_verify "$log" verify changed.exe --ca 'C:\e2e\ca\ca.pem'
  expect_verify "changed byte" 4 "digest (SHA-256): differs from the signed digest: the file was changed after signing" "$log"

  pack sdfx_exe_verify tree || return
  sdfx_exe_in sdfx_exe_verify "$log" verify sdfx_exe_verify.exe --ca 'C:\e2e\ca\ca.pem'
  expect_verify "unsigned" 5 "not signed: no certificate table" "$log"
}

cases+=(sdfx_exe_verify)
