#!/usr/bin/env bash
# check_translations.sh LUPDATE TS [LUPDATE OPTIONS...] -- SOURCES...
# Fails when lupdate would change the .ts (a text added, changed or gone since
# it was last updated) or when an entry in it is still untranslated.
set -euo pipefail
lupdate=$1 ts=$2
shift 2
options=()
while [ "$1" != -- ]; do
  options+=("$1")
  shift
done
shift

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
copy=$work/$(basename "$ts")
cp "$ts" "$copy"
"$lupdate" -silent "${options[@]}" "$@" -ts "$copy" >/dev/null
if ! cmp -s "$ts" "$copy"; then
  echo "$ts does not match the sources; build the update_translations target and translate what it adds:"
  diff -u "$ts" "$copy" | head -60
  exit 1
fi
if grep -q 'type="unfinished"' "$ts"; then
  echo "Untranslated in $ts:"
  grep -B2 'type="unfinished"' "$ts" | grep '<source>'
  exit 1
fi
echo "translations complete: $(grep -c '<message' "$ts") texts"
