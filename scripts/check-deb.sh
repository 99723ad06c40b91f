#!/usr/bin/env bash
# Checks the Debian package as a user meets it, on Debian 12, as root: apt
# installs it with its dependencies; the installed program reports the
# package's version and shows its window on a virtual display (screenshot in
# build-deb/screenshot.png); the installed desktop entry and metainfo
# validate; apt removes and purges it, and none of its files remain.
#   check-deb.sh [PACKAGE.deb]   (default: the version's package in dist/)
set -euo pipefail
cd "$(dirname "$0")/.."
fail() { echo "deb check: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || exec sudo bash "$0" "$@" # it installs and removes the package

version=$(sed -n 's/^project(QoravinTxtMerger VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
deb=$(realpath "${1:-dist/qoravin-txt-merger_${version}_amd64.deb}")
[ -f "$deb" ] || fail "no package at $deb (scripts/package-deb.sh builds it)"
name=$(dpkg-deb -f "$deb" Package)
version=$(dpkg-deb -f "$deb" Version)
id=com.example.QoravinTxtMerger
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export DEBIAN_FRONTEND=noninteractive

echo "== installing $deb"
# Package lists may be stale on a fresh machine: refresh them only when needed.
apt-get install -y -q "$deb" >"$work/apt.log" 2>&1 ||
  { apt-get update -qq && apt-get install -y -q "$deb" >"$work/apt.log" 2>&1; } ||
  { cat "$work/apt.log"; fail "apt could not install $deb"; }
[ "$(dpkg-query -W -f='${Status} ${Version}' "$name")" = "install ok installed $version" ] ||
  fail "$name $version is not installed after apt-get install"
dpkg -L "$name" >"$work/files"

echo "== the installed program"
app=/usr/bin/qoravin-txt-merger
shown_version=$("$app" --version)
[ "$shown_version" = "qoravin-txt-merger $version" ] || fail "--version says '$shown_version', the package $version"
grep -q "<release version=\"$version\"" /usr/share/metainfo/$id.metainfo.xml ||
  fail "the metainfo has no release $version"
zcat /usr/share/man/man1/qoravin-txt-merger.1.gz | sed -n 1p | grep -qF "\"qoravin-txt-merger $version\"" ||
  fail "the manual page is not that of $version"
for f in copyright changelog.gz THIRD-PARTY-NOTICES.gz; do
  [ -f "/usr/share/doc/$name/$f" ] || fail "no /usr/share/doc/$name/$f"
done
desktop-file-validate /usr/share/applications/$id.desktop
appstreamcli validate --no-net /usr/share/metainfo/$id.metainfo.xml

# Started as the desktop entry starts it, with two files in the list (by its
# full path: a copy installed by hand in /usr/local may come first in PATH).
printf '第一章\n' >"$work/第1章.txt"
printf '第二章\n' >"$work/第2章.txt"
shot=$PWD/build-deb/screenshot.png
mkdir -p "$(dirname "$shot")"
xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" bash -s "$app" "$shot" "$work/第1章.txt" "$work/第2章.txt" <<'SCRIPT'
set -euo pipefail
app=$1 shot=$2
shift 2
env -u QT_QPA_PLATFORM "$app" "$@" &
pid=$!
shown=""
for _ in $(seq 30); do
  sleep 1
  kill -0 "$pid" 2>/dev/null || { echo "deb check: the program exited before showing its window" >&2; exit 1; }
  shown=$(xdotool search --onlyvisible --name 'QoravinTxt' 2>/dev/null | head -n1 || true)
  [ -n "$shown" ] && break
done
[ -n "$shown" ] || { echo "deb check: no window within 30 s" >&2; exit 1; }
sleep 2 # let it paint
import -window root "$shot"
kill "$pid"
wait "$pid" 2>/dev/null || true
SCRIPT
echo "window shown; screenshot: $shot"

echo "== removing $name"
apt-get remove -y -q "$name" >/dev/null
# What remove leaves (configuration files) purge takes; apt knows a package
# from no archive only while something of it is left.
if dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q config-files; then
  apt-get purge -y -q "$name" >/dev/null
fi
status=$(dpkg-query -W -f='${Status}' "$name" 2>/dev/null || true)
case $status in
  "" | *not-installed) ;;
  *) fail "$name is '$status' after apt-get purge" ;;
esac
# Its files must be gone, and so must its own folders (an empty folder no other
# package owns); folders shared with other packages stay.
left=()
while IFS= read -r path; do
  if [ -d "$path" ] && [ ! -L "$path" ]; then
    if [ -z "$(ls -A "$path")" ] && ! dpkg-query -S "$path" >/dev/null 2>&1; then
      left+=("$path")
    fi
  elif [ -e "$path" ] || [ -L "$path" ]; then
    left+=("$path")
  fi
done <"$work/files"
((${#left[@]} == 0)) || fail "left after purge: ${left[*]}"
echo "deb check passed: $name $version installed, started, validated and removed without a trace"
