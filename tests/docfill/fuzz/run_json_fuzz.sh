#!/usr/bin/env bash
# Builds the JSON reader's fuzz target with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs it. Run by hand: tests/docfill/fuzz/run_json_fuzz.sh [runs]
set -euo pipefail
cd "$(dirname "$0")/../../.."
runs=${1:-1000000}
out=build/fuzz
mkdir -p "$out"
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -I. \
  tests/docfill/fuzz/json_reader_fuzz.cpp native/docfill/json/json_reader.cpp \
  native/docfill/json/json_writer.cpp native/docfill/text/utf8_encoding.cpp \
  -o "$out/json_reader_fuzz"
"$out/json_reader_fuzz" -runs="$runs" -max_len=4096 -dict=tests/docfill/fuzz/json.dict \
  -print_final_stats=1
