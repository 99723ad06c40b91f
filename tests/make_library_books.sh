#!/usr/bin/env bash
# Books made by the program itself, as a user makes them from a folder of
# chapters: a small library (one novel with volumes, a preface, an afterword
# and a cover; one in GBK with a chapter named only by its number; one in
# Traditional characters), turned into books by --each-folder and by single
# merges with --title, --author and --cover.
#   make_library_books.sh PROGRAM OUTDIR
set -euo pipefail
program=$1
out=$2
lib=$(mktemp -d)
trap 'rm -rf "$lib"' EXIT
# The window's settings (the author it last used) are not the user's.
export XDG_CONFIG_HOME="$lib/config"

novel="$lib/雨夜归人"
mkdir -p "$novel/卷一 初到" "$novel/卷二 归去"
printf '序章\n\n　　那一年，雨下了整整一个月。\n' > "$novel/序章.txt"
printf '第一章 夜雨\n　　那天晚上雨下得很大，街上没有一个人。\n　　他推开门 & 走了进去 <没有回头>。\n' \
  > "$novel/卷一 初到/第一章 夜雨.txt"
printf '　　第二天，雨停了。\n' > "$novel/卷一 初到/第二章 晴.txt"
printf '第三章 归人\r\n　　他回来的时候，已经是冬天。\r\n' > "$novel/卷二 归去/第三章 归人.txt"
printf '后记\n\n　　写完这本书，窗外又下起了雨。\n' > "$novel/后记.txt"
# A 1 x 1 PNG: a cover needs no size to be one.
base64 -d > "$novel/cover.png" <<'PNG'
iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGNgYPgPAAEDAQAIicLsAAAAAElFTkSuQmCC
PNG

gbk="$lib/风雪"
mkdir -p "$gbk"
printf '第1章 风起\n风从北边吹来，带着雪的味道。他站在山口，看着远处的村子。\n' | iconv -f UTF-8 -t GB18030 \
  > "$gbk/0001.txt"
printf '第2章 雪落\n雪下了一夜，第二天早上什么都看不见了。\n' | iconv -f UTF-8 -t GB18030 > "$gbk/0002.txt"

traditional="$lib/長夜"
mkdir -p "$traditional"
printf '第一回 長夜\n這一夜很長，他說了很多話，他們都聽著。\n' > "$traditional/第一回.txt"
printf '第二回 黎明\n東方發白的時候，這場雨終於停了。\n' > "$traditional/第二回.txt"

"$program" --merge --each-folder --author 佚名 -o "$out" "$novel" "$gbk" "$traditional"
"$program" --merge --title 'Rain at Night' --author 'A. Writer' --cover "$novel/cover.png" --to-traditional \
  -o "$out/Rain at Night.epub" "$novel/序章.txt" "$novel"/卷一*/*.txt "$novel"/卷二*/*.txt "$novel/后记.txt"
"$program" --merge --cover '' -o "$out/no-cover.epub" "$gbk"/*.txt
