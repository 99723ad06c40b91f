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
# Under Wine a test program sometimes hangs in the MinGW runtime's exit
# handlers (libstdc++'s exception-globals key, pthread_key_delete waiting on
# winpthreads' key lock) after every test has run and its totals are written.
# Such a process is ended once its totals have stood for a while, and its
# status is the failures the totals count.
bash "$here/wine-env.sh" "$prefix" wine "$exe" -o "Z:${out//\//\\},txt" "$@" &
pid=$!
finished_at= hung=
while kill -0 "$pid" 2>/dev/null; do
  if [ -z "$finished_at" ] && grep -q '^\*\*\*\*\*\*\*\*\* Finished testing of ' "$out" 2>/dev/null; then
    finished_at=$SECONDS
  elif [ -n "$finished_at" ] && [ $((SECONDS - finished_at)) -ge 20 ]; then
    hung=1
    kill -9 "$pid" 2>/dev/null
    break
  fi
  sleep 0.2
done
wait "$pid"
status=$?
if [ -n "$hung" ]; then
  echo "wine-test: $exe wrote its totals but did not exit within 20 s (the runtime's exit hang under Wine); ended"
  status=$(sed -n 's/^Totals: [0-9]* passed, \([0-9]*\) failed.*/\1/p' "$out" | tail -n 1)
  status=${status:-1}
fi
cat "$out"
if ! grep -q '^Totals: ' "$out"; then
  echo "wine-test: $exe ended without its totals (exit status $status)"
  [ "$status" -ne 0 ] || status=1
fi
exit "$status"
