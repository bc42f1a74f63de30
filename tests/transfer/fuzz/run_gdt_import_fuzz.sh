#!/usr/bin/env bash
# Builds the GDT import reader's fuzz target with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs it from a few seed files. Run by hand:
# tests/transfer/fuzz/run_gdt_import_fuzz.sh [runs]
set -euo pipefail
cd "$(dirname "$0")/../../.."
runs=${1:-1000000}
out=build/fuzz
corpus="$out/gdt_import_corpus"
mkdir -p "$corpus"
printf '\x0001330004711\r\n0163101M\xc3\xbcller\r\n0123102Max\r\n017310301011980\r\n0108609p\r\n' \
  >"$corpus/seed_utf8"
printf '\x0101330004711\r\n0153101M\x81ller\r\n0123102Max\r\n017310301011980\r\n' \
  >"$corpus/seed_ibm850"
# shellcheck disable=SC2046
clang++ -std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -I. $(pkg-config --cflags Qt6Core) \
  tests/transfer/fuzz/gdt_import_fuzz.cpp app/transfer/gdt_import_parser.cpp \
  app/transfer/gdt_import_decoding.cpp \
  app/transfer/gdt_import_identity.cpp app/transfer/gdt_field.cpp app/transfer/ibm850_codec.cpp \
  app/patients/patient_name_key.cpp app/platform/errors.cpp app/platform/stack_trace.cpp \
  app/platform/log.cpp $(pkg-config --libs Qt6Core) -o "$out/gdt_import_fuzz"
"$out/gdt_import_fuzz" -runs="$runs" -max_len=4096 -dict=tests/transfer/fuzz/gdt.dict \
  -print_final_stats=1 "$corpus"
