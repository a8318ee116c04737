#!/usr/bin/env bash
# Draws the reference pictures in tests/reference again, after a change to
# the game's look that is meant:
#
#   scripts/update-references.sh
#
# It builds build/test, removes every reference picture, runs the tests with
# QUILLIX_UPDATE_REFERENCES=1 (each picture comparison then writes what it
# draws as its reference instead of comparing) and lists the pictures that
# changed. Open each changed picture and look at it before committing it: a
# reference is only as right as the screen it was taken from.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-4}

cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/test -j"$jobs"

rm -f tests/reference/*.png
status=0
log=build/test/update-references.log
QUILLIX_UPDATE_REFERENCES=1 ctest --test-dir build/test -j"$jobs" -E '^sdl_window' --output-on-failure \
  >"$log" 2>&1 || status=$?
grep -E '^[0-9]+% tests passed|^ +[0-9]+ - ' "$log" || true

echo "== reference pictures that changed (git status):"
git status --short -- tests/reference
if [ "$status" -ne 0 ]; then
  echo "update-references: some tests failed (see $log); their pictures may be missing" >&2
fi
exit "$status"
