#!/usr/bin/env bash
# Builds minizip (zlib's contrib/minizip, as Debian packages it) for Windows
# x64 with MinGW-w64, static, over Debian's MinGW zlib (libz-mingw-w64-dev):
#
#   build-minizip-win64.sh [PREFIX]     (default: build-win64/minizip-win64)
#
# PREFIX/include/minizip/ and PREFIX/lib/libminizip.a. A prefix whose stamp
# names the same source, zlib, compiler and script is kept as it is. Seconds;
# scripts/windows.sh runs it.
#
# The source is Debian 12 (bookworm)'s minizip source package, the same the
# Linux program links (libminizip1), with Debian's patches applied as
# dpkg-source would: its tarballs are fetched by apt's own downloader against
# the hashes of bookworm's signed Sources index, which the hashes below repeat
# so that a changed tarball is refused. The library is what Debian's build
# makes of it (ioapi, zip, unzip, mztools); Windows' own file calls
# (iowin32) are left out: the program writes through its own callbacks.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=debian-source.sh
source "$root/scripts/debian-source.sh"
prefix=$(realpath -m "${1:-$root/build-win64/minizip-win64}")
version=1.1
revision=8+deb12u1
orig_sha=7d8da446d3b6799e7851f077a66551a46b80fc3de708549e79dbd3e49e842ba1
debian_sha=1a6f0cec9d51b9485d7a2f6c6fcf8240ab716854fe4640790838451f9f4b90fa
pool=http://deb.debian.org/debian/pool/main/m/minizip

install_missing gcc-mingw-w64-x86-64-posix libz-mingw-w64-dev cmake ninja-build patch xz-utils

stamp="minizip $version-$revision $orig_sha $debian_sha
zlib $(dpkg-query -W -f='${Version}' libz-mingw-w64-dev)
compiler $(x86_64-w64-mingw32-gcc-posix -dumpfullversion) $(dpkg-query -W -f='${Version}' gcc-mingw-w64-x86-64-posix)
script $(cat "$0" "$root/scripts/debian-source.sh" | sha256sum | cut -d' ' -f1)"
if [ -f "$prefix/.stamp" ] && [ "$(cat "$prefix/.stamp")" = "$stamp" ]; then
  echo "minizip for Windows: $prefix is up to date"
  exit 0
fi

work=$(mktemp -d -t minizip-win64.XXXXXX)
trap 'rm -rf "$work"' EXIT
src=$work/source
unpack_debian_source "$pool" "minizip_$version.orig.tar.xz" "$orig_sha" "minizip_$version-$revision.debian.tar.xz" "$debian_sha" "$work" "$src"

cat >"$src/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.21)
project(minizip_win64 C)
find_package(ZLIB REQUIRED)
add_library(minizip STATIC ioapi.c zip.c unzip.c mztools.c)
target_link_libraries(minizip PRIVATE ZLIB::ZLIB)
install(TARGETS minizip ARCHIVE DESTINATION lib)
install(FILES crypt.h ioapi.h mztools.h unzip.h zip.h DESTINATION include/minizip)
CMAKE

rm -rf "$prefix"
cmake -G Ninja -S "$src" -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null
cmake --build "$work/build" --parallel "$(nproc)" >/dev/null
cmake --install "$work/build" >/dev/null
printf '%s\n' "$stamp" >"$prefix/.stamp"
echo "minizip for Windows: $prefix"
