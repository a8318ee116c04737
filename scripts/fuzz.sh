#!/usr/bin/env bash
# Builds the keyed-archive fuzzer (the CMake target archive_fuzz, under
# QUILLIX_FUZZ, with clang's libFuzzer, ASan and UBSan) and runs it briefly
# from the seed corpus. A crash, a leak, a sanitizer report or a hang fails;
# the failing input is left in build/fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."
out=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=Debug -DQUILLIX_FUZZ=ON -DQUILLIX_BENCH=OFF >/dev/null
cmake --build "$out" --target archive_fuzz -j"$(nproc)"
mkdir -p "$out/corpus"
# New inputs go to build/fuzz/corpus; the committed seeds stay as they are.
"$out/bin/archive_fuzz" "$out/corpus" fuzz/corpus -max_total_time="${FUZZ_SECONDS:-20}" -timeout=10 \
  -artifact_prefix="$out/" -print_final_stats=1 2>"$out/log" || { tail -60 "$out/log"; exit 1; }
grep -E "^stat::number_of_executed_units" "$out/log" || true
