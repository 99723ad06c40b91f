#!/usr/bin/env bash
# Builds the Debian package dist/qoravin-txt-merger_<version>_amd64.deb: the
# program with Debian's hardening flags (preset "deb"), packed by CPack with
# its dependencies read from the binary, then checked by lintian, whose
# errors fail the build. Refreshes dist/SHA256SUMS. scripts/check-deb.sh then
# installs and removes it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh --deb

cmake --preset deb
cmake --build --preset deb --parallel "$(nproc)"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-deb/CMakeCache.txt)
deb=dist/qoravin-txt-merger_${version}_amd64.deb
rm -f "$deb"
(cd build-deb && cpack -G DEB >/dev/null)
[ -f "$deb" ] || { echo "cpack wrote no $deb" >&2; exit 1; }

# Warnings are printed, and left when they do not apply to a package that is
# not part of Debian (see README's Install section).
lintian --fail-on error --display-info --tag-display-limit 0 "$deb"
bash scripts/dist-sums.sh
echo "$deb"
