#!/usr/bin/env bash
# Builds the libFuzzer targets in fuzz/ (clang, ASan + UBSan), replays every
# input that once broke an invariant, then runs each target for a while from
# the seed corpus. Any crash or broken invariant fails the script.
#   scripts/fuzz.sh                    each target for FUZZ_SECONDS (default 60)
#   FUZZ_SECONDS=600 scripts/fuzz.sh   a longer local campaign
#   scripts/fuzz.sh fuzz_merge         one target
# New inputs found go to build-fuzz/corpus/<target>/, not into the repository;
# copy a crashing input (build-fuzz/artifacts/) into fuzz/regressions/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh --fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --parallel "$(nproc)"

seconds=${FUZZ_SECONDS:-60}
targets=("$@")
((${#targets[@]})) || targets=(fuzz_detection fuzz_transcoder fuzz_merge fuzz_naturalsort fuzz_jpeg fuzz_epub fuzz_chinese fuzz_handover)
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:suppressions=$PWD/scripts/asan.supp"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
for target in "${targets[@]}"; do
  name=${target#fuzz_}
  binary=build-fuzz/fuzz/$target
  corpus=build-fuzz/corpus/$name
  artifacts=build-fuzz/artifacts/$name/
  mkdir -p "$corpus" "$artifacts"
  if compgen -G "fuzz/regressions/$name/*" >/dev/null; then
    echo "== $target: replaying fuzz/regressions/$name"
    "$binary" fuzz/regressions/"$name"/* >"$artifacts/replay.log" 2>&1 ||
      { cat "$artifacts/replay.log"; echo "$target: a regression input fails again"; exit 1; }
  fi
  echo "== $target: ${seconds} s from fuzz/corpus/$name"
  status=0
  "$binary" -max_total_time="$seconds" -rss_limit_mb=4096 -max_len=65536 -print_final_stats=1 \
    -artifact_prefix="$artifacts" "$corpus" "fuzz/corpus/$name" >"$artifacts/run.log" 2>&1 || status=$?
  grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb)' "$artifacts/run.log" || true
  grep -E 'cov: [0-9]+' "$artifacts/run.log" | tail -n 1 || true
  if [ "$status" -ne 0 ]; then
    tail -n 60 "$artifacts/run.log"
    echo "$target failed: the input is in $artifacts"
    exit 1
  fi
done
echo "fuzzing: no crash, no broken invariant"
