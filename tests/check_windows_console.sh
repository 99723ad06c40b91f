#!/usr/bin/env bash
# The console twin under Wine, as a user meets it in cmd: the name typed
# without its extension runs qoravin-txt-merger.com (a console program, which
# cmd waits for), which answers --version, merges, says why a merge failed in
# Chinese (UTF-8 when redirected) and sets %ERRORLEVEL%; the .exe stays a
# desktop program, which never opens a console.
#   check_windows_console.sh WINEPREFIX PROGRAM.exe PROGRAM.com VERSION
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
prefix=$1 exe=$2 com=$3 version=$4
fail() { echo "console check: $*" >&2; exit 1; }

subsystem() { x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^Subsystem[[:space:]]*//p'; }
[[ $(subsystem "$com") == 00000003* ]] || fail "$com is not a console program: $(subsystem "$com")"
[[ $(subsystem "$exe") == 00000002* ]] || fail "$exe is not a desktop program: $(subsystem "$exe")"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$exe" "$com" "$work/"
printf '第一章\r\n' >"$work/a.txt"
printf 'b\r\n' >"$work/b.txt"
printf 'kept as it was' >"$work/old.txt"
sed 's/$/\r/' >"$work/check.bat" <<'BAT'
@echo off
echo pathext=%PATHEXT%
qoravin-txt-merger --version
echo status=%ERRORLEVEL%
qoravin-txt-merger --merge -o out.txt a.txt b.txt
echo status=%ERRORLEVEL%
qoravin-txt-merger --merge -o old.txt a.txt missing.txt
echo status=%ERRORLEVEL%
qoravin-txt-merger --bogus
echo status=%ERRORLEVEL%
BAT
(cd "$work" && bash "$here/../scripts/wine-env.sh" "$prefix" wine cmd /c check.bat >out.log 2>err.log) || true
out=$(tr -d '\r' <"$work/out.log")
err=$(tr -d '\r' <"$work/err.log")
echo "$out"
echo "$err"
grep -qi '^pathext=\.COM;' <<<"$out" || fail "cmd does not try .com first"
expected=$(printf 'qoravin-txt-merger %s\nstatus=0\nstatus=0\nstatus=1\nstatus=1' "$version")
[ "$(grep -v '^pathext=' <<<"$out")" = "$expected" ] || fail "unexpected output or exit statuses"
[ "$(cat "$work/out.txt")" = "$(printf '第一章\r\nb\r\n')" ] || fail "the merge wrote something else"
[ "$(cat "$work/old.txt")" = 'kept as it was' ] || fail "a failed merge changed the old output"
grep -q '原因：找不到该文件或其所在的文件夹' <<<"$err" || fail "the failure's reason is not in the console's Chinese"
grep -q '未知选项' <<<"$err" || fail "the wrong argument is not named in Chinese"
[ "$(ls -A "$work" | grep -c '合并中')" = 0 ] || fail "a temporary file was left"
echo "console program checked"
