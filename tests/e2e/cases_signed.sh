# shellcheck shell=bash
# The end-to-end case of a signed SDF file. Sourced by run.sh, after lib.sh and cases.sh.

# sdfpack --sign with a throw-away CA: the signing tool accepts the signature over the real
# decryptor and its package, the window opens and the extraction is byte-equal.
case_signed_package() {
  local in ca file out
  in=$(inputs signed_package)
  mkdir -p "$in/tree/docs/deep"
  seq 1 5000 >"$in/tree/docs/numbers.txt"
  head -c 70000 /dev/urandom >"$in/tree/docs/deep/random.bin"
  echo "signed" >"$in/tree/a.txt"
  ca=$e2e_work/ca
  rm -rf "$ca"
  "$e2e_root/tests/support/make_test_ca.sh" "$ca" || { fail "cannot make the test CA"; return; }
  open_package signed_package --sign --sign-pkcs12 "$ca/signer.p12" \
    --sign-password-file "$ca/p12.pass" --sign-description "SDF e2e" tree || return
  file=$WINEPREFIX/drive_c/e2e/signed_package/signed_package.exe
  osslsigncode verify -CAfile "$ca/ca.pem" -in "$file" >"$e2e_work/verify.log" 2>&1 ||
    fail "osslsigncode does not verify the signed file: $(tail -1 "$e2e_work/verify.log")"
  fill_in 'C:\e2e\signed_package\out'
  press Return
  expect_exit_0 60
  out=$WINEPREFIX/drive_c/e2e/signed_package/out
  same_tree "$in/tree" "$out/tree"
}
