#!/usr/bin/env bash
# The long fuzz runs, by hand: builds the fuzz targets with clang as libFuzzer programs under
# AddressSanitizer and UndefinedBehaviorSanitizer (a build folder of their own, build/fuzz-clang)
# and runs each from its seed corpus and dictionary.
#   tests/fuzz_long.sh [runs] [target...]      (default: 1000000 runs of every target)
# TIRVA_FUZZ_WORKERS=N splits a target's runs over N processes sharing its corpus (their output
# in $build/logs/<target>-<n>.log), for targets whose every input builds a whole consultation.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-1000000}
shift || true
# Each target and the test folder it lies in.
declare -A folders=([config_reader_fuzz]=config [hosted_answers_fuzz]=platform
  [gdt_import_fuzz]=transfer [deep_link_fuzz]=shell [session_messages_fuzz]=recording
  [field_content_fuzz]=automation)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${!folders[@]}")
build=build/fuzz-clang
# Clang 14 cannot assemble its check of indirect calls' function types for coroutines ("Cannot
# represent a difference across sections"); every other check of both sanitizers stays on.
sanitizers="-fsanitize=address,undefined -fno-sanitize=function -fno-sanitize-recover=all \
  -fsanitize=fuzzer-no-link"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_FLAGS="$sanitizers" -DCMAKE_CXX_FLAGS="$sanitizers" \
  -DTIRVA_FUZZ_LIBFUZZER=ON >/dev/null
cmake --build "$build" -j "${TIRVA_FUZZ_JOBS:-3}" --target "${targets[@]}"
for target in "${targets[@]}"; do
  folder=tests/${folders[$target]}/fuzz
  corpus=$build/corpus/$target
  mkdir -p "$corpus"
  cp "$folder/${target}_corpus/"* "$corpus/"
  echo "== $target"
  run=("$build/tests/${folders[$target]}/$target" -max_len=4096 -dict="$folder/$target.dict"
    -print_final_stats=1)
  # Qt's own leaks at exit (plugin and thread-local caches) are no finding of ours.
  export ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen
  workers=${TIRVA_FUZZ_WORKERS:-1}
  if [ "$workers" -le 1 ]; then
    "${run[@]}" -runs="$runs" "$corpus"
    continue
  fi
  mkdir -p "$build/logs"
  pids=()
  for ((n = 1; n <= workers; n++)); do
    "${run[@]}" -runs=$(((runs + workers - 1) / workers)) "$corpus" \
      >"$build/logs/$target-$n.log" 2>&1 &
    pids+=($!)
  done
  failed=0
  for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
  grep -h -E "^(Done|stat::number_of_executed_units)" "$build/logs/$target"-*.log
  [ "$failed" -eq 0 ] || { echo "$target: a worker failed, see $build/logs" >&2; exit 1; }
done
