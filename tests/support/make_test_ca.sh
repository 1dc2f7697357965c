#!/usr/bin/env bash
# make_test_ca.sh DIR [rsa]: a throw-away certificate authority and a code-signing certificate it
# issued, for tests of signed packages. Writes into DIR:
#   ca.pem                   the CA's certificate (what sdfx verify --ca and osslsigncode trust)
#   signer.pem, signer.key   the signing certificate and its unencrypted key
#   signer.p12, p12.pass     the same as PKCS#12, and the file holding its password
#   other-ca.pem             a second CA that issued nothing
#   self.pem, self.key       anyone's own code-signing certificate, self-signed, its subject
#                            holding a C1 control (CSI) and an escape sequence
#   expired.p12, server.p12  the CA's certificates that expired last year, and for servers
#                            only (not for code signing); their password is in p12.pass too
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

# The own certificate's subject as an attacker picks it: "\xc2\x9b" is CSI in UTF-8.
cat >self.cnf <<'CNF'
[req]
distinguished_name = dn
prompt = no
utf8 = yes
string_mask = utf8only
[dn]
CN = Evil \xc2\x9b2J\x1b[31mSigner
[self]
basicConstraints = CA:false
keyUsage = critical, digitalSignature
extendedKeyUsage = codeSigning
CNF
printf -v subject_cn 'CN = Evil \xc2\x9b2J\x1b[31mSigner'
sed -i "s/^CN = Evil .*/$subject_cn/" self.cnf
openssl req -x509 -new "${keys[@]}" -keyout self.key \
  -out self.pem -days 30 -config self.cnf -extensions self -utf8 2>/dev/null

# Past dates need the ca command and its small database.
cat >dated.cnf <<'CNF'
[ca]
default_ca = dated
[dated]
database = dated.index
new_certs_dir = .
serial = dated.serial
default_md = sha256
policy = any
unique_subject = no
[any]
commonName = supplied
[codesign]
basicConstraints = CA:false
keyUsage = critical, digitalSignature
extendedKeyUsage = codeSigning
[server]
basicConstraints = CA:false
keyUsage = critical, digitalSignature
extendedKeyUsage = serverAuth
CNF
: >dated.index
echo 1000 >dated.serial
issue() {  # issue NAME EXTENSIONS START END
  openssl req -new "${keys[@]}" -keyout "$1.key" \
    -out "$1.csr" -subj "/CN=SDF $1 Signer" 2>/dev/null
  openssl ca -batch -config dated.cnf -cert ca.pem -keyfile ca.key -in "$1.csr" -out "$1.pem" \
    -extensions "$2" -startdate "$3" -enddate "$4" -notext 2>/dev/null
  openssl pkcs12 -export -in "$1.pem" -inkey "$1.key" -out "$1.p12" -passout file:p12.pass \
    2>/dev/null
}
year=$(date -u +%Y)
issue expired codesign "$((year - 2))0101000000Z" "$((year - 1))0101000000Z"
issue server server "$((year - 1))0101000000Z" "$((year + 1))0101000000Z"
