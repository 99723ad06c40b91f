#!/usr/bin/env bash
# Builds the program and its tests, then runs the tests (no display needed).
#   scripts/test.sh              normal build in build/
#   SANITIZE=1 scripts/test.sh   AddressSanitizer + UndefinedBehaviorSanitizer in build-asan/
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh

# The presets in CMakePresets.json name the builds; CI and developers share them.
preset=default
[ "${SANITIZE:-0}" = 1 ] && preset=sanitizers
cmake --preset "$preset"
cmake --build --preset "$preset" --parallel "$(nproc)"
ctest --preset "$preset" --parallel "$(nproc)"
