#!/usr/bin/env bash
# Installs the Debian packages needed to build, run and test the program
# (epubcheck and its Java runtime only check the books the tests make).
# Idempotent: when everything is present it only checks and returns.
#   setup-deps.sh            the Linux program and its tests
#   setup-deps.sh --fuzz     also clang and its libFuzzer runtime, for fuzz/
#   setup-deps.sh --windows  also what the Windows x64 build needs on Linux: the
#                            MinGW-w64 compiler and zlib, Wine for its tests, NSIS and zip,
#                            librsvg2-bin (the installer's picture from our icon),
#                            xclip (reads the messages of the window under Wine)
#   setup-deps.sh --deb      also what builds and checks the Debian package:
#                            dpkg-dev and file (dpkg-shlibdeps), lintian
# Flags combine: setup-deps.sh --deb --windows.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
  qt6-l10n-tools qt6-tools-dev
  libjpeg62-turbo-dev libuchardet-dev libopencc-dev libminizip-dev zlib1g-dev
  fonts-noto-cjk qt6-translations-l10n
  xvfb xauth imagemagick xdotool
  desktop-file-utils appstream
  man-db groff-base
  epubcheck default-jre-headless
)
for flag in "$@"; do
  case $flag in
    --fuzz) packages+=(clang libclang-rt-14-dev) ;;
    --windows)
      packages+=(
        g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
        libz-mingw-w64-dev
        wine wine64
        nsis zip unzip xz-utils librsvg2-bin
        xclip
      )
      ;;
    --deb) packages+=(dpkg-dev file lintian) ;;
    *)
      echo "setup-deps.sh: unknown flag $flag (--fuzz, --windows, --deb)" >&2
      exit 2
      ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
