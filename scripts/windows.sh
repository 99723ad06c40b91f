#!/usr/bin/env bash
# The Windows x64 build, made on Debian: cross-compiles the program, its tests and
# its benchmarks with MinGW-w64 against a static Qt, runs every test suite under
# Wine, and packages dist/<name>-<version>-win64.zip and dist/<name>-<version>-setup.exe.
#
#   scripts/windows.sh            everything
#   SKIP_TESTS=1 scripts/windows.sh   build and package only
#
# The toolchain (static Qt, libjpeg-turbo, uchardet) is unpacked from
# ../shared/toolchains/ when that archive is there and its checksum matches;
# otherwise scripts/build-win64-toolchain.sh builds it from Debian's source
# packages (about 20 minutes on 2 cores). Either way it is kept in
# build-win64/toolchain/ and reused.
# OpenCC, static, is built on top by scripts/build-opencc-win64.sh into
# build-win64/opencc-win64/ (a minute or two) and reused likewise; minizip, for
# the EPUB books, by scripts/build-minizip-win64.sh into build-win64/minizip-win64/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build-win64
name=win64-qt6.4.2-static
sha=e3514aca909e2e15b0b6bb9c374625b4434461258a695a8c72792130d138d679
archive=${WIN64_TOOLCHAIN_ARCHIVE:-$root/../shared/toolchains/$name.tar.xz}
prefix=$build/toolchain/$name

timings=()
step_start=$SECONDS
step() {
  local now=$SECONDS
  [ -z "${step_name:-}" ] || timings+=("$(printf '%-28s %4d s' "$step_name" $((now - step_start)))")
  step_name=$1
  step_start=$now
  [ -z "$1" ] || echo "== windows: $1"
}
report() {
  step ""
  printf '%s\n' "Windows build, seconds per part:" "${timings[@]}"
}
trap report EXIT

step "packages"
bash scripts/setup-deps.sh --windows # the host's moc, rcc and uic, and the cross tools

step "toolchain"
if [ ! -f "$prefix/.unpacked" ]; then
  mkdir -p "$build/toolchain"
  if [ -f "$archive" ]; then
    echo "$sha  $archive" | sha256sum -c --quiet -
  else
    echo "No prebuilt toolchain at $archive: building it from Debian's source packages."
    archive=$build/toolchain/$name.tar.xz
    [ -f "$archive" ] || bash scripts/build-win64-toolchain.sh "$archive"
  fi
  rm -rf "$prefix"
  tar -xJf "$archive" -C "$build/toolchain"
  touch "$prefix/.unpacked"
fi
export WIN64_PREFIX=$prefix

step "opencc"
bash scripts/build-opencc-win64.sh "$build/opencc-win64" # kept while its stamp matches

step "minizip"
bash scripts/build-minizip-win64.sh "$build/minizip-win64" # kept while its stamp matches

step "configure"
cmake --preset win64 >/dev/null

step "build"
cmake --build --preset win64 --parallel "$(nproc)"

if [ "${SKIP_TESTS:-0}" != 1 ]; then
  step "wine prefix"
  bash scripts/wine-env.sh "$build/wineprefix" wineboot
  step "tests under wine"
  ctest --preset win64 --parallel "$(nproc)"
  step "window on windows platform"
  # The program's own window, driven from outside through a merge, at 100 %
  # and at 150 %; the window at 150 % is kept as a picture to look at.
  for dpi in 96 144; do
    bash scripts/check-windows-window.sh "$build/wineprefix-window" "$build/release/app/qoravin-txt-merger.exe" \
      "$dpi" "$build/screenshot-${dpi}dpi.png"
  done
fi

step "package"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/release/CMakeCache.txt")
cmake --build "$build/release" --target package-win64 >/dev/null
ls -l "dist/qoravin-txt-merger-$version-win64.zip" "dist/qoravin-txt-merger-$version-setup.exe"
zipped=$(unzip -Z1 "dist/qoravin-txt-merger-$version-win64.zip")
for f in qoravin-txt-merger.exe portable.ini LICENSE.txt THIRD-PARTY-NOTICES.txt opencc/t2s.json opencc/STPhrases.txt; do
  grep -qx "qoravin-txt-merger-$version-win64/$f" <<<"$zipped" || { echo "the zip lacks $f" >&2; exit 1; }
done
bash scripts/dist-sums.sh

if [ "${SKIP_TESTS:-0}" != 1 ]; then
  step "installer under wine"
  # A few files for the installed program's list, as a user would pick them.
  samples=$build/samples
  mkdir -p "$samples"
  printf '\xb5\xda\xd2\xbb\xd5\xc2 \xb7\xe7\xd3\xea\r\n' >"$samples/第1章.txt"
  printf '第二章 归途\r\n' >"$samples/第2章.txt"
  head -c 150000 /dev/zero | tr '\0' 'x' >"$samples/第10章.txt"
  printf 'appendix\n' >"$samples/附录.txt"
  bash scripts/check-windows-installer.sh "$build/wineprefix-install" "dist/qoravin-txt-merger-$version-setup.exe" \
    "$build/screenshot.png" "$samples/第1章.txt" "$samples/第2章.txt" "$samples/第10章.txt" "$samples/附录.txt"
fi
