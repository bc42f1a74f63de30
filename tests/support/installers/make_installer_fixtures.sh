#!/bin/sh
# Remakes the installer fixtures of the update tests: a tiny 64-bit Windows executable, a test
# certificate authority of ours, and the executable signed (Authenticode, SHA-256) by a
# publisher under it, by another publisher under it and by a publisher outside it. Needs
# python3, openssl and osslsigncode; neither is needed to build or test.
set -eu
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work/installer.exe" <<'PY'
import struct, sys
dos = b"MZ" + b"\0" * 58 + struct.pack("<I", 0x40)
coff = struct.pack("<HHIIIHH", 0x8664, 1, 0, 0, 0, 240, 0x22)
optional = struct.pack("<HBBIIIII", 0x20B, 14, 0, 0x200, 0, 0, 0x1000, 0x1000)
optional += struct.pack("<QII", 0x140000000, 0x1000, 0x200)
optional += struct.pack("<HHHHHHI", 6, 0, 0, 0, 6, 0, 0)
optional += struct.pack("<IIIHH", 0x2000, 0x200, 0, 3, 0x8160)
optional += struct.pack("<QQQQII", 0x100000, 0x1000, 0x100000, 0x1000, 0, 16)
optional += b"\0" * (16 * 8)
section = b".text\0\0\0" + struct.pack("<IIIIIIHHI", 0x10, 0x1000, 0x200, 0x200, 0, 0, 0, 0,
                                       0x60000020)
headers = dos + b"PE\0\0" + coff + optional + section
image = headers.ljust(0x200, b"\0") + (b"\xc3" + b"Tirva test installer").ljust(0x200, b"\0")
open(sys.argv[1], "wb").write(image)
PY

cat > "$work/ext.cnf" <<'CNF'
[ca]
basicConstraints = critical, CA:true
keyUsage = critical, keyCertSign, cRLSign
[signer]
basicConstraints = critical, CA:false
keyUsage = critical, digitalSignature
extendedKeyUsage = codeSigning
CNF

openssl req -x509 -newkey rsa:2048 -nodes -days 36500 -subj "/CN=Tirva Test Root" \
  -keyout "$work/ca.key" -out test_ca.pem -extensions ca -config "$work/ext.cnf" \
  -addext "basicConstraints=critical,CA:true" 2>/dev/null
sign() {  # name, subject, issuer certificate, issuer key
  openssl req -newkey rsa:2048 -nodes -subj "$2" -keyout "$work/$1.key" -out "$work/$1.csr" \
    2>/dev/null
  openssl x509 -req -in "$work/$1.csr" -CA "$3" -CAkey "$4" -CAcreateserial -CAserial "$work/$1.srl" -days 36500 \
    -extfile "$work/ext.cnf" -extensions signer -out "$work/$1.pem" 2>/dev/null
  osslsigncode sign -certs "$work/$1.pem" -key "$work/$1.key" -h sha256 -n "Tirva" \
    -in "$work/installer.exe" -out "$1.exe" >/dev/null
}
sign signed "/O=Tirva Test/CN=Tirva Test Publisher" test_ca.pem "$work/ca.key"
sign other_publisher "/O=Tirva Test/CN=Someone Else" test_ca.pem "$work/ca.key"
openssl req -x509 -newkey rsa:2048 -nodes -days 36500 -subj "/CN=Stranger Root" \
  -keyout "$work/stranger.key" -out "$work/stranger.pem" 2>/dev/null
sign untrusted "/O=Tirva Test/CN=Tirva Test Publisher" "$work/stranger.pem" "$work/stranger.key"
cp "$work/installer.exe" unsigned.exe
