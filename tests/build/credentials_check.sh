#!/usr/bin/env bash
# The product key and secret are checked when CMake configures: each case runs
# the credentials module as a script and checks that a wrong value stops it
# with a message that names the setting and never shows the value, and that
# good values end up in the generated header, readable by its owner only.
#   credentials_check.sh MODULE
set -uo pipefail
module=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
key=K3yK3yK3yK3yK3yK3yK3y
secret=S3cr3tS3cr3tS3cr3tS3cr3tS3cr3tS3cr3tS3cr3tS
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# expect: ok, or the name of the setting that is refused
check() {
  local name=$1 expect=$2 k=$3 s=$4
  local out="$work/$name"
  local log
  log=$(cmake "-DQUILLIX_PRODUCT_KEY=$k" "-DQUILLIX_PRODUCT_SECRET=$s" "-DOUTPUT_DIR=$out" -P "$module" 2>&1)
  local rc=$?
  local header="$out/quillix/ProductCredentials.h"
  if [ "$expect" = ok ]; then
    [ $rc -eq 0 ] || { fail "$name: refused: $log"; return; }
    grep -qF "productKey[] = \"$k\";" "$header" || fail "$name: key not in the header"
    grep -qF "productSecret[] = \"$s\";" "$header" || fail "$name: secret not in the header"
    [ "$(stat -c %a "$header")" = 600 ] || fail "$name: header mode $(stat -c %a "$header")"
  else
    [ $rc -ne 0 ] || { fail "$name: accepted"; return; }
    grep -q "$expect must be exactly" <<<"$log" || fail "$name: message does not name $expect: $log"
    [ ! -e "$header" ] || fail "$name: a header was written"
    local value=$k
    [ "$expect" = QUILLIX_PRODUCT_SECRET ] && value=$s
    if [ ${#value} -ge 4 ] && grep -qF -- "${value:0:8}" <<<"$log"; then
      fail "$name: the value is shown: $log"
    fi
  fi
}

check none ok "" ""
check both ok "$key" "$secret"
check quote_in_key QUILLIX_PRODUCT_KEY "${key:0:10}\"${key:11}" "$secret"
check quote_in_secret QUILLIX_PRODUCT_SECRET "$key" "${secret:0:20}\"${secret:21}"
check backslash_in_secret QUILLIX_PRODUCT_SECRET "$key" "${secret:0:42}\\"
check semicolon_in_key QUILLIX_PRODUCT_KEY "${key:0:10};${key:11}" "$secret"
check space_in_key QUILLIX_PRODUCT_KEY "${key:0:10} ${key:11}" "$secret"
check newline_in_secret QUILLIX_PRODUCT_SECRET "$key" "${secret:0:20}
${secret:21}"
check short_key QUILLIX_PRODUCT_KEY "${key:1}" "$secret"
check long_secret QUILLIX_PRODUCT_SECRET "$key" "${secret}S"
check accented_key QUILLIX_PRODUCT_KEY "${key:2}é" "$secret"
check swapped QUILLIX_PRODUCT_KEY "$secret" "$key"

[ $failures -eq 0 ] && echo "credentials: all cases as expected"
exit $((failures > 0))
