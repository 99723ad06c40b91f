#!/usr/bin/env bash
# Builds, on Debian 12, what the Windows x64 build links against: a static
# Qt 6.4.2 (Core, Gui, Widgets, Test, Concurrent, Xml; the windows, offscreen
# and minimal platform plugins; the windows and windowsvista styles), a static
# libjpeg-turbo and a static uchardet, from Debian's own source packages, with
# MinGW-w64. The Qt version matches Debian's host Qt, whose moc/rcc/uic the
# build uses. Qt's Simplified Chinese texts (qtbase_zh_CN.qm) go in too.
#
#   build-win64-toolchain.sh [OUT.tar.xz]   (default: ./win64-qt6.4.2-static.tar.xz)
#
# About 20 minutes on 2 cores. The archive unpacks to one folder,
# win64-qt6.4.2-static/: the prefix for cmake/mingw-w64-x86_64.cmake
# (WIN64_PREFIX, CMAKE_PREFIX_PATH). scripts/windows.sh runs this by itself
# when no prebuilt archive is at hand.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-win64-qt6.4.2-static.tar.xz}")
name=win64-qt6.4.2-static
work=$(mktemp -d -t win64-qt.XXXXXX)
trap 'rm -rf "$work"' EXIT
prefix=$work/$name
export WIN64_PREFIX=$prefix
tc=$root/cmake/mingw-w64-x86_64.cmake

pkgs=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix cmake ninja-build qt6-base-dev qt6-base-dev-tools
      qt6-translations-l10n dpkg-dev xz-utils)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
if ((${#missing[@]})); then
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Source packages come from the deb-src twin of the configured Debian archive
# (deb822 file of a standard install, or the one-line sources.list form).
if ! grep -rqs '^Types:.*deb-src\|^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      $sudo tee /etc/apt/sources.list.d/debian-src.sources >/dev/null
  else
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list | $sudo tee /etc/apt/sources.list.d/debian-src.list >/dev/null
  fi
  $sudo apt-get update -qq
fi

cd "$work"
# The versions the project was built and tested with; any later Debian 12
# revision of the same upstream versions does as well.
apt-get source --download-only qt6-base=6.4.2+dfsg-10 libjpeg-turbo=1:2.1.5-2 uchardet=0.0.7-1 >/dev/null 2>&1 ||
  apt-get source --download-only qt6-base libjpeg-turbo uchardet >/dev/null
tar -xJf qt6-base_6.4.2+dfsg.orig.tar.xz
tar -xzf libjpeg-turbo_2.1.5.orig.tar.gz
tar -xJf uchardet_0.0.7.orig.tar.xz

cmake -G Ninja -S libjpeg-turbo-2.1.5 -B build-jpeg -DCMAKE_TOOLCHAIN_FILE="$tc" \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
  -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF >/dev/null
cmake --build build-jpeg >/dev/null
cmake --install build-jpeg >/dev/null

cmake -G Ninja -S uchardet-0.0.7 -B build-uchardet -DCMAKE_TOOLCHAIN_FILE="$tc" \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DBUILD_BINARY=OFF >/dev/null
cmake --build build-uchardet >/dev/null
cmake --install build-uchardet >/dev/null

# Debian's source leaves out the tablet header (its licence), so tablet events are off.
cmake -G Ninja -S qtbase-everywhere-src-6.4.2 -B build-qt -DCMAKE_TOOLCHAIN_FILE="$tc" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DCMAKE_BUILD_TYPE=Release \
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
  -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF \
  -DFEATURE_opengl=OFF -DINPUT_opengl=no -DFEATURE_vulkan=OFF -DFEATURE_tabletevent=OFF -DFEATURE_icu=OFF \
  -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_jpeg=OFF -DFEATURE_system_png=OFF \
  -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF >/dev/null
cmake --build build-qt --parallel "$(nproc)" >/dev/null
cmake --install build-qt >/dev/null

mkdir -p "$prefix/translations"
cp /usr/share/qt6/translations/qtbase_zh_CN.qm "$prefix/translations/"
find "$prefix" -name '*.a' -exec x86_64-w64-mingw32-strip --strip-debug {} +
# pkg-config files name the build's prefix: make them relative to where the archive is unpacked.
sed -i "s|$prefix|\${pcfiledir}/../..|g" "$prefix"/lib/pkgconfig/*.pc
tar -C "$work" -cJf "$out" "$name"
echo "$out"
