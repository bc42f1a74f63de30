#!/bin/sh
# Remakes the installer fixtures of the update tests: a tiny 64-bit Windows executable with a
# version resource, a test certificate authority of ours, and the executable signed
# (Authenticode, SHA-256) by a publisher under it (also once as the running build's own version),
# by another publisher under it and by a publisher outside it; and once by the publisher under a
# second authority (test_ca_no_use.pem) with a certificate that names no extended key usage at
# all. Needs python3, openssl and
# osslsigncode; neither is needed to build or test.
set -eu
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The same tiny program twice: stating version 1.4.0.26 (newer than the build under test) and
# 1.4.0.25 (the build itself), in a version resource inside the signed image.
python3 - "$work/installer.exe" "$work/installer_current.exe" <<'PY'
import struct, sys

def version_resource(ms, ls):
    key = "VS_VERSION_INFO\0".encode("utf-16-le")
    fixed = struct.pack("<13I", 0xFEEF04BD, 0x10000, ms, ls, ms, ls, 0x3F, 0, 0x40004, 1, 0, 0, 0)
    block = struct.pack("<HHH", 6 + len(key) + 2 + len(fixed), len(fixed), 0) + key + b"\0\0" + fixed
    # Type 16 (version), name 1, language 0x409, then the data entry and the block.
    section = struct.pack("<IIHHHH", 0, 0, 0, 0, 0, 1) + struct.pack("<II", 16, 0x80000018)
    section += struct.pack("<IIHHHH", 0, 0, 0, 0, 0, 1) + struct.pack("<II", 1, 0x80000030)
    section += struct.pack("<IIHHHH", 0, 0, 0, 0, 0, 1) + struct.pack("<II", 0x409, 0x48)
    section += struct.pack("<IIII", 0x2058, len(block), 0, 0) + block
    return section

def image(build):
    resources = version_resource((1 << 16) | 4, build)
    dos = b"MZ" + b"\0" * 58 + struct.pack("<I", 0x40)
    coff = struct.pack("<HHIIIHH", 0x8664, 2, 0, 0, 0, 240, 0x22)
    optional = struct.pack("<HBBIIIII", 0x20B, 14, 0, 0x200, 0x200, 0, 0x1000, 0x1000)
    optional += struct.pack("<QII", 0x140000000, 0x1000, 0x200)
    optional += struct.pack("<HHHHHHI", 6, 0, 0, 0, 6, 0, 0)
    optional += struct.pack("<IIIHH", 0x3000, 0x200, 0, 3, 0x8160)
    optional += struct.pack("<QQQQII", 0x100000, 0x1000, 0x100000, 0x1000, 0, 16)
    directories = [(0, 0)] * 16
    directories[2] = (0x2000, len(resources))
    optional += b"".join(struct.pack("<II", *entry) for entry in directories)
    text = b".text\0\0\0" + struct.pack("<IIIIIIHHI", 0x10, 0x1000, 0x200, 0x200, 0, 0, 0, 0,
                                         0x60000020)
    rsrc = b".rsrc\0\0\0" + struct.pack("<IIIIIIHHI", len(resources), 0x2000, 0x200, 0x400, 0, 0,
                                         0, 0, 0x40000040)
    headers = dos + b"PE\0\0" + coff + optional + text + rsrc
    return (headers.ljust(0x200, b"\0") + (b"\xc3" + b"Tirva test installer").ljust(0x200, b"\0")
            + resources.ljust(0x200, b"\0"))

open(sys.argv[1], "wb").write(image(26))
open(sys.argv[2], "wb").write(image(25))
PY

cat > "$work/ext.cnf" <<'CNF'
[ca]
basicConstraints = critical, CA:true
keyUsage = critical, keyCertSign, cRLSign
[signer]
basicConstraints = critical, CA:false
keyUsage = critical, digitalSignature
extendedKeyUsage = codeSigning
[signer_no_use]
basicConstraints = critical, CA:false
keyUsage = critical, digitalSignature
CNF

openssl req -x509 -newkey rsa:2048 -nodes -days 36500 -subj "/CN=Tirva Test Root" \
  -keyout "$work/ca.key" -out test_ca.pem -extensions ca -config "$work/ext.cnf" \
  -addext "basicConstraints=critical,CA:true" 2>/dev/null
sign() {  # name, subject, issuer certificate, issuer key[, image[, extensions]]
  openssl req -newkey rsa:2048 -nodes -subj "$2" -keyout "$work/$1.key" -out "$work/$1.csr" \
    2>/dev/null
  openssl x509 -req -in "$work/$1.csr" -CA "$3" -CAkey "$4" -CAcreateserial -CAserial "$work/$1.srl" -days 36500 \
    -extfile "$work/ext.cnf" -extensions "${6:-signer}" -out "$work/$1.pem" 2>/dev/null
  rm -f "$1.exe"
  osslsigncode sign -certs "$work/$1.pem" -key "$work/$1.key" -h sha256 -n "Tirva" \
    -in "${5:-$work/installer.exe}" -out "$1.exe" >/dev/null
}
sign signed "/O=Tirva Test/CN=Tirva Test Publisher" test_ca.pem "$work/ca.key"
sign signed_current_version "/O=Tirva Test/CN=Tirva Test Publisher" test_ca.pem "$work/ca.key" \
  "$work/installer_current.exe"
sign other_publisher "/O=Tirva Test/CN=Someone Else" test_ca.pem "$work/ca.key"
openssl req -x509 -newkey rsa:2048 -nodes -days 36500 -subj "/CN=Stranger Root" \
  -keyout "$work/stranger.key" -out "$work/stranger.pem" 2>/dev/null
sign untrusted "/O=Tirva Test/CN=Tirva Test Publisher" "$work/stranger.pem" "$work/stranger.key"
cp "$work/installer.exe" unsigned.exe
openssl req -x509 -newkey rsa:2048 -nodes -days 36500 -subj "/CN=Tirva Test Root Without Use" \
  -keyout "$work/ca_no_use.key" -out test_ca_no_use.pem -extensions ca -config "$work/ext.cnf" \
  -addext "basicConstraints=critical,CA:true" 2>/dev/null
sign no_key_use "/O=Tirva Test/CN=Tirva Test Publisher" test_ca_no_use.pem "$work/ca_no_use.key" \
  "$work/installer.exe" signer_no_use
