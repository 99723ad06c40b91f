#!/usr/bin/env bash
# Runs one QtTest program under Wine, for CTest: the results go to a file (a
# Windows program's console output under Wine is not dependable), which is
# printed; the exit status is the test's own (the number of failures).
#   wine-test.sh PREFIX TEST.exe [ARGS...]
set -uo pipefail
prefix=$1 exe=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
out=$(mktemp --suffix=.txt)
# Wine keeps the host's QT_* variables from Windows programs, but hands on
# WINEQT_* under the QT_* name.
while IFS='=' read -r var _; do
  export "WINE$var=${!var}"
done < <(env | grep '^QT_[A-Z_]*=' || true)
trap 'rm -f "$out"' EXIT
bash "$here/wine-env.sh" "$prefix" wine "$exe" -o "Z:${out//\//\\},txt" "$@"
status=$?
cat "$out"
if ! grep -q '^Totals: ' "$out"; then
  echo "wine-test: $exe ended without its totals (exit status $status)"
  [ "$status" -ne 0 ] || status=1
fi
exit "$status"
