#!/usr/bin/env bash
# clang-tidy (bugprone, performance) over the project's own sources.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/test}
files=$(git ls-files --cached --others --exclude-standard -- 'kit/*.cpp' 'app/*.cpp' 'network/*.cpp' 'backend/*.cpp')
[ -z "$files" ] && exit 0
printf '%s\n' $files | xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet 2>/dev/null
