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
         usr/share/icons/hicolor/scalable/apps/$id.svg \
         usr/share/man/man1/qoravin-txt-merger.1; do
  [ -e "$stage/$f" ] || { echo "missing after install: $f"; exit 1; }
done
desktop-file-validate "$stage/usr/share/applications/$id.desktop"
appstreamcli validate --no-net --pedantic "$stage/usr/share/metainfo/$id.metainfo.xml"
# The manual page must format without a single warning from man or groff.
page="$stage/usr/share/man/man1/qoravin-txt-merger.1"
warnings=$( { man --warnings -E UTF-8 -l "$page" > /dev/null; } 2>&1; groff -man -ww -z "$page" 2>&1)
[ -z "$warnings" ] || { echo "manual page warnings:"; echo "$warnings"; exit 1; }
lexgrog "$page" | grep -q "qoravin-txt-merger - " || { echo "manual page has no usable NAME section"; exit 1; }
echo "install layout valid"
