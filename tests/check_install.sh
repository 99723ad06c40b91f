#!/usr/bin/env bash
# Installs into a staging folder and validates what the desktop will read.
set -euo pipefail
build=$1
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
DESTDIR="$stage" cmake --install "$build" --prefix /usr > /dev/null
id=com.example.QoravinTxtMerger
for f in usr/bin/qoravin-txt-merger \
         usr/share/applications/$id.desktop \
         usr/share/metainfo/$id.metainfo.xml \
         usr/share/icons/hicolor/48x48/apps/$id.png \
         usr/share/icons/hicolor/scalable/apps/$id.svg; do
  [ -e "$stage/$f" ] || { echo "missing after install: $f"; exit 1; }
done
desktop-file-validate "$stage/usr/share/applications/$id.desktop"
appstreamcli validate --no-net --pedantic "$stage/usr/share/metainfo/$id.metainfo.xml"
echo "install layout valid"
