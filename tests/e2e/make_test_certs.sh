#!/bin/sh
# Makes the e2e TLS files in $1: a test CA, and a server certificate for localhost and
# 127.0.0.1 signed by it. The test program trusts server.pem for the service host; the test
# server presents server-chain.pem.
set -eu
out=$1
mkdir -p "$out"
cd "$out"
umask 077
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 3650 \
  -subj "/CN=Tovra e2e test CA" -keyout ca.key -out ca.pem \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
  2>/dev/null
openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
  -subj "/CN=localhost" -keyout server.key -out server.csr 2>/dev/null
printf '%s\n' "subjectAltName=DNS:localhost,IP:127.0.0.1" "basicConstraints=critical,CA:FALSE" \
  "keyUsage=critical,digitalSignature" "extendedKeyUsage=serverAuth" >server.ext
openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -set_serial 0x1 -days 3650 \
  -extfile server.ext -out server.pem 2>/dev/null
cat server.pem ca.pem >server-chain.pem
rm -f server.csr server.ext
chmod 644 ca.pem server.pem server-chain.pem
