#!/usr/bin/env bash
# Installs into a staging folder and validates what the desktop will read, and
# that every installed file names the project's version.
#   check_install.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
DESTDIR="$stage" cmake --install "$build" --prefix /usr > /dev/null
id=com.example.QoravinTxtMerger
doc=usr/share/doc/qoravin-txt-merger
for f in usr/bin/qoravin-txt-merger \
         usr/share/applications/$id.desktop \
         usr/share/metainfo/$id.metainfo.xml \
         usr/share/icons/hicolor/48x48/apps/$id.png \
         usr/share/icons/hicolor/scalable/apps/$id.svg \
         usr/share/man/man1/qoravin-txt-merger.1.gz \
         $doc/copyright $doc/changelog.gz $doc/THIRD-PARTY-NOTICES.gz; do
  [ -e "$stage/$f" ] || { echo "missing after install: $f"; exit 1; }
done
desktop-file-validate "$stage/usr/share/applications/$id.desktop"
appstreamcli validate --no-net --pedantic "$stage/usr/share/metainfo/$id.metainfo.xml"
grep -q "<release version=\"$version\"" "$stage/usr/share/metainfo/$id.metainfo.xml" ||
  { echo "the metainfo's releases lack $version"; exit 1; }

# Compressed as gzip -9n does: no file name, no time stamp, maximum compression,
# so that the same sources give the same package.
for gz in usr/share/man/man1/qoravin-txt-merger.1.gz $doc/changelog.gz $doc/THIRD-PARTY-NOTICES.gz; do
  header=$(od -An -tx1 -N9 "$stage/$gz" | tr -d ' \n')
  [ "$header" = 1f8b08000000000002 ] || { echo "$gz is not compressed as gzip -9n would: $header"; exit 1; }
done

# The manual page must format without a single warning from man or groff.
page="$stage/usr/share/man/man1/qoravin-txt-merger.1.gz"
zcat "$page" | sed -n 1p | grep -qF "\"qoravin-txt-merger $version\"" ||
  { echo "the manual page does not name version $version"; exit 1; }
warnings=$( { man --warnings -E UTF-8 -l "$page" > /dev/null; } 2>&1; zcat "$page" | groff -man -ww -z 2>&1)
[ -z "$warnings" ] || { echo "manual page warnings:"; echo "$warnings"; exit 1; }
lexgrog "$page" | grep -q "qoravin-txt-merger - " || { echo "manual page has no usable NAME section"; exit 1; }

# The Debian changelog reads as one, its newest entry the project's version.
zcat "$stage/$doc/changelog.gz" > "$stage/changelog"
[ "$(dpkg-parsechangelog -l "$stage/changelog" -S Version)" = "$version" ] ||
  { echo "the Debian changelog's newest entry is not $version"; exit 1; }
echo "install layout valid"
