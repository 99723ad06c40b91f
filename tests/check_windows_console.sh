#!/usr/bin/env bash
# The console twin under Wine, as a user meets it in cmd: the name typed
# without its extension runs qoravin-txt-merger.com (a console program, which
# cmd waits for), which answers --version, merges, says why a merge failed in
# Chinese (UTF-8 when redirected) and sets %ERRORLEVEL%; the .exe stays a
# desktop program, which never opens a console. Typed into cmd, which leaves
# wildcards to the program: *.txt and 第?章.txt in a folder with a Chinese
# name, a pattern without matches, a folder on its own, --input-encoding on
# short GBK and Big5 chapters, and --help in the program's own words.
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

# One command line at a time, as typed at cmd's prompt (a batch file would be
# read in the console's code page, which holds no Chinese here): Wine quotes
# each word that holds a space, as a user would; its status, standard output
# and standard error.
typed() {
  status=0
  (cd "$work" && LC_ALL=C.UTF-8 bash "$here/../scripts/wine-env.sh" "$prefix" wine cmd /c "$@" >typed.out 2>typed.err) \
    || status=$?
  errors=$(tr -d '\r' <"$work/typed.err")
}
mkdir -p "$work/小说 集"
printf '一\n' >"$work/小说 集/第1章.txt"
printf '二\n' >"$work/小说 集/第2章.txt"
printf '十\n' >"$work/小说 集/第10章.txt"
printf 'notes' >"$work/小说 集/目录.md"
typed qoravin-txt-merger --merge --natural-sort -o 全书.txt '小说 集\*.txt'
[ "$status" = 0 ] || fail "*.txt: status $status: $errors"
[ "$(cat "$work/全书.txt")" = "$(printf '一\n二\n十')" ] || fail "*.txt merged something else: $(cat "$work/全书.txt")"
typed qoravin-txt-merger --merge -o 两章.txt '小说 集\第?章.txt'
[ "$status" = 0 ] || fail "第?章.txt: status $status: $errors"
[ "$(cat "$work/两章.txt")" = "$(printf '一\n二')" ] || fail "第?章.txt merged something else: $(cat "$work/两章.txt")"
typed qoravin-txt-merger --merge -o none.txt '小说 集\*.epub'
[ "$status" = 2 ] || fail "a pattern without matches: status $status"
grep -qF '没有与“小说 集\*.epub”匹配的文件。' <<<"$errors" || fail "the pattern without matches is not named: $errors"
[ ! -e "$work/none.txt" ] || fail "a pattern without matches wrote an output"
typed qoravin-txt-merger --merge -o folder.txt '小说 集'
[ "$status" = 1 ] || fail "a folder: status $status"
grep -qF '请写作 小说 集\*.txt' <<<"$errors" || fail "a folder's refusal suggests no wildcard: $errors"
# Too short for detection: 29 bytes of GBK, 30 of Big5.
printf '\xd0\xf2\xd5\xc2\r\n\xd5\xe2\xca\xc7\xd3\xc3GBK\xb1\xe0\xc2\xeb\xb5\xc4\xd0\xf2\xd5\xc2\xa1\xa3\r\n' >"$work/序章.txt"
printf '\xa7\xc7\xb3\xb9\r\n\xb3\x6f\xac\x4f\xa5\xce\x42ig5\xbd\x73\xbd\x58\xaa\xba\xa7\xc7\xb3\xb9\xa1\x43\r\n' >"$work/序.txt"
typed qoravin-txt-merger --merge --encoding utf-8 -o gbk.txt 序章.txt
[ "$status" = 1 ] || fail "a short GBK text converted without --input-encoding: status $status"
grep -qF '请用 --input-encoding 指定它的编码' <<<"$errors" || fail "the failure does not name --input-encoding: $errors"
typed qoravin-txt-merger --merge --input-encoding gbk --encoding utf-8 -o gbk.txt 序章.txt
[ "$status" = 0 ] || fail "--input-encoding gbk: status $status: $errors"
[ "$(cat "$work/gbk.txt")" = "$(printf '序章\r\n这是用GBK编码的序章。\r\n')" ] || fail "--input-encoding gbk read it wrong"
typed qoravin-txt-merger --merge --input-encoding big5 --encoding utf-8 -o big5.txt 序.txt
[ "$status" = 0 ] || fail "--input-encoding big5: status $status: $errors"
[ "$(cat "$work/big5.txt")" = "$(printf '序章\r\n這是用Big5編碼的序章。\r\n')" ] || fail "--input-encoding big5 read it wrong"
typed qoravin-txt-merger --help
help=$(tr -d '\r' <"$work/typed.out")
[ "$status" = 0 ] && grep -q '^用法：qoravin-txt-merger' <<<"$help" || fail "--help: status $status: $help"
! grep -qiE 'help-all|Usage|Options|Displays' <<<"$help" || fail "--help has Qt's stock lines: $help"
echo "console program checked"
