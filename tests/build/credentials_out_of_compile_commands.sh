#!/usr/bin/env bash
# The key and secret of this build reach the code through the generated
# header alone: compile_commands.json names neither the settings nor their
# values, and the header is readable by its owner only.
#   credentials_out_of_compile_commands.sh BUILD_DIR
set -euo pipefail
build=$1
commands="$build/compile_commands.json"
header="$build/generated/quillix/ProductCredentials.h"
[ -f "$commands" ] || { echo "no $commands"; exit 1; }
[ -f "$header" ] || { echo "no $header"; exit 1; }
if grep -q "QUILLIX_PRODUCT_" "$commands"; then
  echo "compile_commands.json defines the product settings"; exit 1
fi
for name in productKey productSecret; do
  value=$(sed -n "s/.*$name\[\] = \"\(.*\)\";/\1/p" "$header")
  if [ -n "$value" ] && grep -qF -- "$value" "$commands"; then
    echo "compile_commands.json holds the value of $name"; exit 1
  fi
done
mode=$(stat -c %a "$header")
[ "$mode" = 600 ] || { echo "the header can be read by others (mode $mode)"; exit 1; }
echo "credentials stay out of compile_commands.json"
