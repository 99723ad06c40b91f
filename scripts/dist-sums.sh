#!/usr/bin/env bash
# Writes dist/SHA256SUMS for the packages found in dist/ (the .deb, the
# Windows zip and installer, whichever have been built): check them with
#   cd dist && sha256sum -c SHA256SUMS
set -euo pipefail
cd "$(dirname "$0")/../dist"
shopt -s nullglob
packages=(*.deb *.zip *-setup.exe)
if ((${#packages[@]} == 0)); then
  rm -f SHA256SUMS
  exit 0
fi
sha256sum -- "${packages[@]}" >SHA256SUMS.new
mv SHA256SUMS.new SHA256SUMS
