#!/usr/bin/env bash
# The Windows program's merge under Wine against cmd's own concatenation:
# two files of SIZE MiB each merged by the console program
#   qoravin-txt-merger.com --merge -o out.txt a.txt b.txt
# (a temporary file, flushed to the disk, then renamed) against
#   cmd /c copy /b a.txt+b.txt out.txt
# followed by a flush of out.txt to the disk (coreutils' sync on the file).
# Each round runs both and the floor, native_concat (the same ReadFile,
# WriteFile and FlushFileBuffers calls with the same block, nothing else), in
# turns of order: on a virtual disk the second of two large writes in a row is
# the slower, whoever writes. Before every run the output is removed and the
# disk synced. Printed: what every run pays for two tiny files, then each
# round's times and its ratio (program over copy), and the geometric mean of
# the ratios.
#   bench_windows_merge.sh [--rounds N] [--size MiB] [--dir DIR] [--keep]
#   bench_windows_merge.sh --blocks "64 256 1024" [--rounds N] ...
# The second times only the floor, with each block size (KiB) in turn.
# From the Windows build: build-win64/release (scripts/windows.sh, or
# cmake --build build-win64/release --target qoravin-txt-merger-console native_concat).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${WIN64_BUILD:-$root/build-win64/release}
rounds=6 size=512 dir=/tmp/txtmerge-bench-win keep=0 blocks=""
while (($#)); do
  case $1 in
    --rounds) rounds=$2; shift 2 ;;
    --size) size=$2; shift 2 ;;
    --dir) dir=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    --blocks) blocks=$2; shift 2 ;;
    *) echo "usage: $0 [--rounds N] [--size MiB] [--dir DIR] [--keep] [--blocks \"KiB...\"]" >&2; exit 2 ;;
  esac
done
merger=$build/app/qoravin-txt-merger.com
floor=$build/bench/native_concat.exe
for f in "$merger" "$floor"; do
  [ -f "$f" ] || { echo "missing $f: build the Windows programs first" >&2; exit 1; }
done

export WINEPREFIX=$root/build-win64/wineprefix-bench
w() { bash "$root/scripts/wine-env.sh" "$WINEPREFIX" "$@"; }
w wineboot
# One server for all runs, so that no run pays for starting it.
w wineserver -p 2>/dev/null || true # (or one runs already)
trap 'w wineserver -k >/dev/null 2>&1 || true; ((keep)) || rm -rf "$dir"' EXIT

mkdir -p "$dir"
cp "$merger" "$floor" "$dir/"
cd "$dir"
# Text of many short lines, as a novel's chapters are.
for f in a.txt b.txt; do
  if [ "$(stat -c %s "$f" 2>/dev/null || echo 0)" != $((size << 20)) ]; then
    (yes '第一章 风起 这是一行中文小说的正文，用来测合并的速度。The quick brown fox.' || true) | head -c $((size << 20)) >"$f"
  fi
done
cat a.txt b.txt >/dev/null # in the page cache, as a user's recent files are
expected=$(cat a.txt b.txt | md5sum)

now() { date +%s%N; }
clean() {
  rm -f out.txt
  sync
}
# Runs a command with its output dropped; prints its wall time and the CPU
# time (user and system) of the processes it waited for, in ms.
measure() {
  local start end user system
  start=$(now)
  { TIMEFORMAT='%3U %3S'; time "$@" >/dev/null 2>&4; } 4>&2 2>cpu.txt
  end=$(now)
  read -r user system <cpu.txt
  awk -v w=$(((end - start) / 1000000)) -v u="$user" -v s="$system" 'BEGIN { printf "%d %d\n", w, (u + s) * 1000 }'
}
copy_and_sync() {
  w wine cmd /c copy /b a.txt+b.txt out.txt
  sync out.txt
}
run_merge() { clean && measure w wine qoravin-txt-merger.com --merge -o out.txt a.txt b.txt; }
run_copy() { clean && measure copy_and_sync; }
run_floor() { clean && measure w wine native_concat.exe out.txt a.txt b.txt; }
check() {
  [ "$(md5sum <out.txt)" = "$expected" ] || { echo "$1 wrote something else than a.txt and b.txt" >&2; exit 1; }
}

if [ -n "$blocks" ]; then
  read -ra sizes <<<"$blocks"
  n=${#sizes[@]}
  echo "the floor, 2 x $size MiB, each block size in turn ($rounds rounds); wall time in ms (CPU time in ms)"
  for ((i = 0; i < rounds; i++)); do
    line="round $((i + 1)):"
    for ((k = 0; k < n; k++)); do
      b=${sizes[$(((k + i) % n))]}
      read -r t tc < <(clean && measure w wine native_concat.exe --block "$b" out.txt a.txt b.txt)
      check "native_concat --block $b"
      line+=$(printf '  %5s KiB %5d (%4d)' "$b" "$t" "$tc")
    done
    echo "$line"
  done
  exit 0
fi

# Warm-up: one untimed run of each, checked.
for r in run_merge run_copy run_floor; do
  $r >/dev/null
  check "$r"
done
# What every run pays before and after the data: two files of a few bytes.
printf 'x\r\n' >s1.txt
printf 'y\r\n' >s2.txt
small() {
  local name=$1
  shift
  local walls=() cpus=() wall cpu
  for _ in 1 2 3 4 5; do
    rm -f so.txt
    read -r wall cpu < <(measure "$@")
    walls+=("$wall") cpus+=("$cpu")
  done
  median() { printf '%s\n' "$@" | sort -n | sed -n 3p; }
  printf '%-8s %6d ms' "$name" "$(median "${walls[@]}")"
  [ "$name" = copy ] || printf ' (CPU %d ms)' "$(median "${cpus[@]}")"
  echo
}
echo "two files of 3 bytes, median of 5 runs each:"
small program w wine qoravin-txt-merger.com --merge -o so.txt s1.txt s2.txt
small copy w wine cmd /c copy /b s1.txt+s2.txt so.txt
small floor w wine native_concat.exe so.txt s1.txt s2.txt
rm -f s1.txt s2.txt so.txt cpu.txt
echo

# CPU time only where the shell waits for the program's own process: cmd
# copies in another one.
echo "2 x $size MiB under $(wine --version 2>/dev/null), $rounds rounds; wall time in ms (CPU time in ms)"
printf '%-5s %-6s %15s %8s %15s %7s\n' round order program copy floor ratio
# The three in each of their six orders in turn: the program goes before the
# copy in every other round, and each takes each place as often.
orders=(PCF CPF FPC FCP PFC CFP)
ratios=()
for ((i = 1; i <= rounds; i++)); do
  order=${orders[$(((i - 1) % 6))]}
  for ((k = 0; k < 3; k++)); do
    case ${order:k:1} in
      P) read -r m mc < <(run_merge) ;;
      C) read -r c _ < <(run_copy) ;;
      F) read -r f fc < <(run_floor) ;;
    esac
  done
  ratio=$(awk -v m="$m" -v c="$c" 'BEGIN { printf "%.3f", m / c }')
  ratios+=("$ratio")
  printf '%-5s %-6s %8d (%4d) %8d %8d (%4d) %7s\n' "$i" "$order" "$m" "$mc" "$c" "$f" "$fc" "$ratio"
done
printf '%s\n' "${ratios[@]}" | awk '{ s += log($1); n++ } END { printf "geometric mean of the ratios: %.3f\n", exp(s / n) }'
