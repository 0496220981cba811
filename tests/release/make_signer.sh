#!/usr/bin/env bash
# Makes a throw-away code-signing certificate for the signed test release, in a new folder DIR
# that only its owner can read:
#   ca.pem          the certificate of a throw-away CA that issued it (what the checks trust)
#   signer.pem      the code-signing certificate that it issued
#   signer.pfx      that certificate with its key and the CA, in a PKCS#12 file
#   password        the PKCS#12 password (random, one line)
#   tsa.pem tsa.key a timestamping certificate of the CA and its key, for a test timestamp server
#   other-ca.pem    an unrelated CA: a signature must not verify against it
# Usage: tests/release/make_signer.sh DIR        (DIR is made anew)
# The CA's key is deleted at the end: nothing else can be issued by this CA.
set -euo pipefail

[[ $# -eq 1 ]] || { echo "usage: $0 DIR" >&2; exit 2; }
dir="$1"
rm -rf "$dir"
umask 077
mkdir -p "$dir"
cd "$dir"

quiet() { "$@" >/dev/null 2>&1 || { echo "make_signer: failed: $1 $2" >&2; "$@" >&2; exit 1; }; }

ca_ext=(-addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign")
quiet openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 30 \
  -subj "/O=Drivewake tests/CN=Throw-away code-signing CA" "${ca_ext[@]}"
quiet openssl req -x509 -newkey rsa:2048 -nodes -keyout other-ca.key -out other-ca.pem -days 30 \
  -subj "/O=Drivewake tests/CN=Unrelated CA" "${ca_ext[@]}"

cat >signer.ext <<'EOF'
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = codeSigning
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
EOF
quiet openssl req -newkey rsa:2048 -nodes -keyout signer.key -out signer.csr \
  -subj "/O=Drivewake tests/CN=Throw-away code signer"
quiet openssl x509 -req -in signer.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 30 \
  -extfile signer.ext -out signer.pem

cat >tsa.ext <<'EOF'
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature, nonRepudiation
extendedKeyUsage = critical, timeStamping
EOF
quiet openssl req -newkey rsa:2048 -nodes -keyout tsa.key -out tsa.csr -subj "/O=Drivewake tests/CN=Throw-away TSA"
quiet openssl x509 -req -in tsa.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 30 -extfile tsa.ext -out tsa.pem

openssl rand -hex 24 >password
quiet openssl pkcs12 -export -inkey signer.key -in signer.pem -certfile ca.pem -name "Throw-away code signer" \
  -out signer.pfx -passout file:password
rm -f ca.key other-ca.key signer.key signer.csr signer.ext tsa.csr tsa.ext ca.srl
