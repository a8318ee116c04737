#!/usr/bin/env bash
# Builds the keyed-archive fuzzer with clang's libFuzzer, ASan and UBSan, and
# runs it briefly from the seed corpus. A crash, a leak, a sanitizer report or
# a hang fails; the failing input is left in build/fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."
out=build/fuzz
mkdir -p "$out/corpus" "$out/obj"
sources=(fuzz/archive_fuzz.cpp kit/KeyedArchive.cpp app/GameSettings.cpp kit/AtomicFile.cpp kit/Log.cpp kit/Paths.cpp)
flags=(-std=c++20 -g1 -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I.)
objects=()
jobs=()
for src in "${sources[@]}"; do
  obj="$out/obj/$(basename "$src" .cpp).o"
  objects+=("$obj")
  if [ ! -f "$obj" ] || [ -n "$(find "$src" "${src%.cpp}.h" kit/KeyedArchive.h app/GameSettings.h -newer "$obj" 2>/dev/null)" ]; then
    clang++ "${flags[@]}" $(pkg-config --cflags libplist-2.0) -c "$src" -o "$obj" &
    jobs+=($!)
  fi
done
for job in "${jobs[@]}"; do wait "$job"; done
clang++ "${flags[@]}" "${objects[@]}" $(pkg-config --libs libplist-2.0) -o "$out/archive_fuzz"
# New inputs go to build/fuzz/corpus; the committed seeds stay as they are.
"$out/archive_fuzz" "$out/corpus" fuzz/corpus -max_total_time="${FUZZ_SECONDS:-20}" -timeout=10 \
  -artifact_prefix="$out/" -print_final_stats=1 2>"$out/log" || { tail -60 "$out/log"; exit 1; }
grep -E "^stat::number_of_executed_units" "$out/log" || true
