#!/usr/bin/env bash
# The release list made from a changelog of three releases: the metainfo's
# releases newest first, and a Debian changelog that dpkg reads without a
# warning, each entry dated on the right weekday, its items as "*" lines.
#   check_releases.sh SOURCE_DIR CHANGELOG.md
set -euo pipefail
src=$1
changelog=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail() { echo "$*"; exit 1; }
cmake -DCHANGELOG="$changelog" -DVERSION=1.1.0 -DOUT_DIR="$out" -P "$src/cmake/Releases.cmake"

expected='    <release version="1.1.0" date="2027-02-28"/>
    <release version="1.0.0" date="2026-12-15"/>
    <release version="0.9.0" date="2024-02-29"/>'
[ "$(cat "$out/releases.xml")" = "$expected" ] || fail "releases.xml: $(cat "$out/releases.xml")"

parsed=$(dpkg-parsechangelog -l "$out/changelog.Debian" --all --format rfc822 2>"$out/warnings")
[ ! -s "$out/warnings" ] || fail "dpkg-parsechangelog warns: $(cat "$out/warnings")"
versions=$(sed -n 's/^Version: //p' <<<"$parsed" | paste -sd' ')
[ "$versions" = "1.1.0 1.0.0 0.9.0" ] || fail "Debian changelog versions: $versions"
dates=$(sed -n 's/^Date: //p' <<<"$parsed" | paste -sd'|')
want=$(for d in 2027-02-28 2026-12-15 2024-02-29; do LC_ALL=C date -R -u -d "$d"; done | paste -sd'|')
[ "$dates" = "$want" ] || fail "Debian changelog dates: $dates, not $want"

# The newest entry's body, between its header and its trailer.
body=$(sed -n '3,/^ -- /p' "$out/changelog.Debian" | sed '$d')
want_body='  * A long item that goes on over more than one line, as Markdown wraps it,
    and keeps its place under its bullet.
  * A short item.'
[ "$body" = "$want_body" ] || fail "newest entry's body:
$body"
! grep -q 'not yet released\|###' "$out/changelog.Debian" || fail "unreleased notes or group headings in the Debian changelog"
grep -q '^  Plain text under a heading\.$' "$out/changelog.Debian" || fail "a plain paragraph lost its indent"
echo "releases valid"
