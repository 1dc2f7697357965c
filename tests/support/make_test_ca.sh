#!/usr/bin/env bash
# make_test_ca.sh DIR [rsa]: a throw-away certificate authority and a code-signing certificate it
# issued, for tests of signed packages. Writes into DIR:
#   ca.pem                   the CA's certificate (what sdfx verify --ca and osslsigncode trust)
#   signer.pem, signer.key   the signing certificate and its unencrypted key
#   signer.p12, p12.pass     the same as PKCS#12, and the file holding its password
#   other-ca.pem             a second CA that issued nothing
# EC keys: made in a fraction of a second. rsa: RSA keys, for checkers that know no ECDSA
# (Wine's signature checks).
set -euo pipefail
dir=$1
mkdir -p "$dir"
cd "$dir"
cat >ca.cnf <<'CNF'
[req]
distinguished_name = dn
prompt = no
[dn]
CN = SDF Test CA
[ca]
basicConstraints = critical, CA:true
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
[signer]
basicConstraints = CA:false
keyUsage = critical, digitalSignature
extendedKeyUsage = codeSigning
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
CNF
if [ "${2:-}" = rsa ]; then
  keys=(-newkey rsa:2048 -nodes)
else
  keys=(-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes)
fi
openssl req -x509 -new "${keys[@]}" -keyout ca.key -out ca.pem -days 30 -config ca.cnf \
  -extensions ca -subj "/CN=SDF Test CA" 2>/dev/null
openssl req -x509 -new "${keys[@]}" -keyout other-ca.key -out other-ca.pem -days 30 -config ca.cnf \
  -extensions ca -subj "/CN=Another Test CA" 2>/dev/null
openssl req -new "${keys[@]}" -keyout signer.key -out signer.csr \
  -subj "/CN=SDF Test Signer/O=Example Senders" 2>/dev/null
openssl x509 -req -in signer.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out signer.pem \
  -days 30 -extfile ca.cnf -extensions signer 2>/dev/null
printf 'p12-Passw0rd\n' >p12.pass
openssl pkcs12 -export -in signer.pem -inkey signer.key -out signer.p12 \
  -passout file:p12.pass 2>/dev/null
