#!/usr/bin/env bash
# Builds OpenCC for Windows x64 with MinGW-w64, static, and puts the
# dictionaries the program ships beside it:
#
#   build-opencc-win64.sh [PREFIX]     (default: build-win64/opencc-win64)
#
# PREFIX/include/opencc/ and include/marisa*, PREFIX/lib/libopencc.a and
# libmarisa.a, PREFIX/share/opencc/ (configurations and .ocd2 dictionaries).
# A prefix whose stamp names the same source, dictionaries, compiler and
# script is kept as it is. About a minute on 2 cores; scripts/windows.sh runs it.
#
# The source is OpenCC 1.1.8 as its authors publish it on the npm registry
# (checked against the SHA-256 below): OpenCC with, in deps/, the marisa-trie
# 0.2.6, darts-clone and rapidjson 1.1.0 it builds with. Debian's own source
# packages (opencc 1.1.6+ds1, marisa 0.2.6) would be the first choice, but the
# Debian mirror this project builds with does not serve their tarballs. The
# dictionaries are Debian's (libopencc1.1 and libopencc-data, those the Linux
# program reads), so both programs convert alike; their format (marisa-trie
# 0.2.6 inside) is the same for 1.1.6 and 1.1.8.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
prefix=$(realpath -m "${1:-$root/build-win64/opencc-win64}")
version=1.1.8
sha=c77c6fc39ae45a7ff08e6e5ef7f35631e85298289a54bcd047ef21e98457d3ca
data=/usr/share/opencc

need=()
for p in g++-mingw-w64-x86-64-posix cmake ninja-build libopencc1.1 libopencc-data; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
done
command -v npm >/dev/null || need+=(npm)
if ((${#need[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${need[@]}"
fi

stamp="opencc $version $sha
dictionaries libopencc1.1 $(dpkg-query -W -f='${Version}' libopencc1.1)
compiler $(x86_64-w64-mingw32-g++-posix -dumpfullversion) $(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix)
script $(sha256sum <"$0" | cut -d' ' -f1)"
if [ -f "$prefix/.stamp" ] && [ "$(cat "$prefix/.stamp")" = "$stamp" ]; then
  echo "OpenCC for Windows: $prefix is up to date"
  exit 0
fi

work=$(mktemp -d -t opencc-win64.XXXXXX)
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm pack --silent "opencc@$version" >/dev/null)
echo "$sha  $work/opencc-$version.tgz" | sha256sum -c --quiet -
tar -xzf "$work/opencc-$version.tgz" -C "$work"
src=$work/package

# The library and marisa-trie, as OpenCC's own build makes them (C++14, no
# data folder compiled in: the program names its folder), without the
# command-line tools, the Python binding and the tests.
cat >"$src/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.21)
project(opencc_win64 CXX)
set(CMAKE_CXX_STANDARD 14)
set(marisa deps/marisa-0.2.6)
file(GLOB marisa_sources ${marisa}/lib/marisa/*.cc ${marisa}/lib/marisa/grimoire/*/*.cc)
add_library(marisa STATIC ${marisa_sources})
target_include_directories(marisa PUBLIC ${marisa}/include PRIVATE ${marisa}/lib)
file(GLOB opencc_sources src/*.cpp)
list(FILTER opencc_sources EXCLUDE REGEX "py_opencc\\.cpp$")
add_library(opencc STATIC ${opencc_sources})
target_compile_definitions(opencc PRIVATE Opencc_BUILT_AS_STATIC)
target_include_directories(opencc PRIVATE deps/rapidjson-1.1.0 deps/darts-clone-0.32)
target_link_libraries(opencc PRIVATE marisa)
file(GLOB headers src/*.hpp src/opencc.h src/opencc_config.h)
list(FILTER headers EXCLUDE REGEX "Test[A-Za-z0-9]*\\.hpp$")
install(TARGETS marisa opencc ARCHIVE DESTINATION lib)
install(FILES ${headers} DESTINATION include/opencc)
install(DIRECTORY ${marisa}/include/ DESTINATION include)
CMAKE

rm -rf "$prefix"
cmake -G Ninja -S "$src" -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null
cmake --build "$work/build" --parallel "$(nproc)" >/dev/null
cmake --install "$work/build" >/dev/null

mkdir -p "$prefix/share/opencc"
cp "$data"/*.json "$data"/*.ocd2 "$prefix/share/opencc/"
printf '%s\n' "$stamp" >"$prefix/.stamp"
echo "OpenCC for Windows: $prefix"
