#!/usr/bin/env bash
# Builds OpenCC for Windows x64 with MinGW-w64, static, and makes the
# dictionaries the program ships beside it:
#
#   build-opencc-win64.sh [PREFIX]     (default: build-win64/opencc-win64)
#
# PREFIX/include/opencc/, PREFIX/lib/libopencc.a, PREFIX/share/opencc/ (the
# configurations the program uses and their dictionaries, as text). A prefix
# whose stamp names the same source, dictionaries, compiler and script is kept
# as it is. Under a minute on 2 cores; scripts/windows.sh runs it.
#
# The source is Debian 13 (trixie)'s opencc source package, with Debian's
# patches applied as dpkg-source would: its tarballs are fetched by apt's own
# downloader against the hashes of trixie's signed Sources index, which the
# hashes below repeat so that a changed tarball is refused (the .dsc itself is
# not served, so `apt-get source` cannot finish the job). Debian's "+ds" source
# leaves out the bundled marisa-trie, darts-clone and rapidjson; rapidjson is
# Debian's rapidjson-dev (headers only), and marisa-trie, whose source Debian's
# mirror does not serve, is left out: OpenCC is built for "text" dictionaries
# (packaging/opencc-text-dictionaries.patch) and without darts.
#
# The dictionaries are Debian's (libopencc1.1 and libopencc-data, those the
# Linux program reads), turned into text by Debian's opencc_dict, so both
# programs convert alike.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=debian-source.sh
source "$root/scripts/debian-source.sh"
prefix=$(realpath -m "${1:-$root/build-win64/opencc-win64}")
version=1.1.9+ds1
revision=1+deb13u1
orig_sha=2870b0af383fb47a899552713d73424ce5d5d9d7cb90e903d817eceac493c6f1
debian_sha=d0599b18db74ba33a08d325438baac4ed5a65fe87de1b9dae18c387d3d4df303
pool=http://deb.debian.org/debian/pool/main/o/opencc
local_patch=$root/packaging/opencc-text-dictionaries.patch
data=/usr/share/opencc
configs=(t2s s2t s2twp) # those ChineseConverter reads

install_missing g++-mingw-w64-x86-64-posix cmake ninja-build patch xz-utils jq rapidjson-dev opencc libopencc1.1 \
  libopencc-data

stamp="opencc $version-$revision $orig_sha $debian_sha $(sha256sum <"$local_patch" | cut -d' ' -f1)
rapidjson $(dpkg-query -W -f='${Version}' rapidjson-dev)
dictionaries libopencc1.1 $(dpkg-query -W -f='${Version}' libopencc1.1) opencc $(dpkg-query -W -f='${Version}' opencc)
compiler $(x86_64-w64-mingw32-g++-posix -dumpfullversion) $(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix)
script $(cat "$0" "$root/scripts/debian-source.sh" | sha256sum | cut -d' ' -f1)"
if [ -f "$prefix/.stamp" ] && [ "$(cat "$prefix/.stamp")" = "$stamp" ]; then
  echo "OpenCC for Windows: $prefix is up to date"
  exit 0
fi

work=$(mktemp -d -t opencc-win64.XXXXXX)
trap 'rm -rf "$work"' EXIT
src=$work/source
unpack_debian_source "$pool" "opencc_$version.orig.tar.xz" "$orig_sha" "opencc_$version-$revision.debian.tar.xz" "$debian_sha" "$work" "$src"
patch -d "$src" -p1 -s -F0 <"$local_patch"

# Debian's rapidjson headers, seen alone: /usr/include as a whole is the
# host's, not MinGW's.
mkdir "$work/rapidjson"
ln -s /usr/include/rapidjson "$work/rapidjson/rapidjson"

# The library as OpenCC's own build makes it (C++14, no data folder compiled
# in: the program names its folder), without what needs marisa-trie or
# darts-clone, the command-line tools, the Python binding and the tests.
cat >"$src/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.21)
project(opencc_win64 CXX)
set(CMAKE_CXX_STANDARD 14)
set(left_out MarisaDict SerializedValues DartsDict BinaryDict DictConverter PhraseExtract py_opencc)
list(JOIN left_out "|" left_out)
file(GLOB opencc_sources src/*.cpp)
list(FILTER opencc_sources EXCLUDE REGEX "/(${left_out}|[A-Za-z0-9]*Test)\\.cpp$")
add_library(opencc STATIC ${opencc_sources})
target_compile_definitions(opencc PRIVATE Opencc_BUILT_AS_STATIC)
target_include_directories(opencc PRIVATE ${RAPIDJSON_INCLUDE_DIR})
file(GLOB headers src/*.hpp src/opencc.h src/opencc_config.h)
list(FILTER headers EXCLUDE REGEX "/(${left_out}|[A-Za-z0-9]*Test[A-Za-z0-9]*)\\.hpp$")
install(TARGETS opencc ARCHIVE DESTINATION lib)
install(FILES ${headers} DESTINATION include/opencc)
CMAKE

rm -rf "$prefix"
cmake -G Ninja -S "$src" -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DRAPIDJSON_INCLUDE_DIR="$work/rapidjson" >/dev/null
cmake --build "$work/build" --parallel "$(nproc)" >/dev/null
cmake --install "$work/build" >/dev/null

# Each configuration with its "ocd2" dictionaries as text, and each text
# dictionary's size beside it: OpenccDictionaries.cpp refuses one cut short,
# as marisa-trie refuses a damaged .ocd2.
out=$prefix/share/opencc
mkdir -p "$out"
dicts=$(for c in "${configs[@]}"; do jq -r '.. | objects | select(.type? == "ocd2") | .file' "$data/$c.json"; done | sort -u)
for d in $dicts; do
  opencc_dict -i "$data/$d" -o "$out/${d%.ocd2}.txt" -f ocd2 -t text
done
for c in "${configs[@]}"; do
  jq --indent 2 '(.. | objects | select(.type? == "ocd2")) |=
      (.file |= sub("\\.ocd2$"; ".txt") | {type: "text", file: .file})' "$data/$c.json" >"$work/$c.json"
  jq --indent 2 "$(for d in $dicts; do
    t=${d%.ocd2}.txt
    printf '(.. | objects | select(.file? == "%s")) |= . + {size: %d} | ' "$t" "$(stat -c %s "$out/$t")"
  done) ." "$work/$c.json" >"$out/$c.json"
done
printf '%s\n' "$stamp" >"$prefix/.stamp"
echo "OpenCC for Windows: $prefix"
