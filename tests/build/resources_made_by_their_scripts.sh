#!/usr/bin/env bash
# The committed pictures and sounds are what their scripts make, byte for
# byte: each script writes into a temporary folder, which is compared with the
# committed one. Names every file that differs, is missing or is extra.
#
#   resources_made_by_their_scripts.sh <source folder> [python]
set -euo pipefail
source=$1
python=${2:-python3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

# check <script> <committed folder> <extension>
check() {
  local script=$1 folder=$2 extension=$3
  local made=$work/$(basename "$folder")
  "$python" "$source/tools/$script" "$made"
  local differ=() file name
  for file in "$source/$folder"/*."$extension"; do
    name=$(basename "$file")
    if [ ! -f "$made/$name" ]; then
      differ+=("$folder/$name (committed, no longer made)")
    elif ! cmp -s "$file" "$made/$name"; then
      differ+=("$folder/$name")
    fi
  done
  for file in "$made"/*; do
    name=$(basename "$file")
    [ -f "$source/$folder/$name" ] || differ+=("$folder/$name (made, not committed)")
  done
  if [ ${#differ[@]} -gt 0 ]; then
    echo "tools/$script no longer makes the committed files; these differ:"
    printf '  %s\n' "${differ[@]}"
    echo "Run python3 tools/$script and commit what it writes, or mend the script."
    status=1
  fi
}

check make_art.py resources/images svg
check make_sounds.py resources/sounds wav
[ $status -eq 0 ] && echo "the committed pictures and sounds are what their scripts make"
exit $status
