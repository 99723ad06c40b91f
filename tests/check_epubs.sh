#!/usr/bin/env bash
# Validates the books the tests make with the W3C's epubcheck (Debian's
# package, a jar): any error or warning fails.
#   check_epubs.sh OUTDIR PROGRAM [ARGS...]   runs PROGRAM ARGS... OUTDIR first
set -euo pipefail
out=$1
shift
rm -rf "$out"
mkdir -p "$out"
"$@" "$out"
jar=/usr/share/java/epubcheck.jar
[ -f "$jar" ] || { echo "epubcheck is not installed (scripts/setup-deps.sh)"; exit 1; }
shopt -s nullglob
books=("$out"/*.epub)
((${#books[@]})) || { echo "no book was made"; exit 1; }
# One JVM per book (epubcheck takes one), a few at a time.
printf '%s\0' "${books[@]}" |
  xargs -0 -P 4 -I{} sh -c 'java -jar "$0" --failonwarnings "$1" >"$1.log" 2>&1 || { cat "$1.log"; exit 1; }' "$jar" {}
for b in "${books[@]}"; do
  grep -q 'No errors or warnings detected' "$b.log" || { cat "$b.log"; echo "$b: not clean"; exit 1; }
done
echo "epubcheck: ${#books[@]} books without an error or a warning"
