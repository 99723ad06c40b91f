#!/usr/bin/env bash
# Checks the Windows installer under Wine, as a user would meet it: a silent
# install (/S) into a fresh prefix puts the program with its licence and
# notices, its Start-menu entry and its uninstall entry in place; the
# installed program starts and shows its window (on a virtual display); the
# silent uninstaller removes all of it.
# The window, with the files given after the installer, is saved as a PNG.
#   check-windows-installer.sh PREFIX SETUP.exe SCREENSHOT.png [FILE...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
prefix=$(realpath -m "$1")
setup=$(realpath "$2")
shot=$(realpath -m "$3")
shift 3
rm -rf "$prefix"

xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" bash -s "$here" "$prefix" "$setup" "$shot" "$@" <<'SCRIPT'
set -euo pipefail
here=$1 prefix=$2 setup=$3 shot=$4
shift 4
w() { bash "$here/wine-env.sh" "$prefix" "$@"; }
fail() { echo "installer check: $*" >&2; exit 1; }

w wineboot
w wine "$setup" /S
w wineserver -w

user_dir=$(find "$prefix/drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -n1)
inst="$user_dir/AppData/Local/Programs/QoravinTxtMerger"
exe="$inst/qoravin-txt-merger.exe"
link="$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/QoravinTxt合并器.lnk"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\QoravinTxtMerger'
[ -f "$exe" ] || fail "no program at $exe"
[ -f "$inst/uninstall.exe" ] || fail "no uninstaller in $inst"
for doc in LICENSE.txt THIRD-PARTY-NOTICES.txt; do
  [ -f "$inst/$doc" ] || fail "no $doc beside the program"
done
[ -f "$link" ] || fail "no Start-menu entry at $link"
w wine reg query "$key" /v UninstallString >/dev/null 2>&1 || fail "no uninstall entry $key"
echo "installed: $exe"

# The installed program, with the given files in its list.
args=()
for f in "$@"; do args+=("Z:$(realpath "$f" | tr / '\\')"); done
w wine "$exe" "${args[@]}" &
shown=""
for _ in $(seq 60); do
  sleep 1
  shown=$(xdotool search --onlyvisible --name 'QoravinTxt' 2>/dev/null | head -n1 || true)
  [ -n "$shown" ] && break
done
[ -n "$shown" ] || fail "the installed program showed no window within 60 s"
sleep 3 # let it paint
mkdir -p "$(dirname "$shot")"
import -window root "$shot"
echo "window shown; screenshot: $shot"
w wineserver -k || true
w wineserver -w || true

w wine "$inst/uninstall.exe" /S
w wineserver -w
for _ in $(seq 30); do [ -e "$exe" ] || break; sleep 1; done
[ ! -e "$exe" ] || fail "the uninstaller left $exe"
[ ! -e "$inst" ] || fail "the uninstaller left $inst"
[ ! -e "$link" ] || fail "the uninstaller left $link"
! w wine reg query "$key" >/dev/null 2>&1 || fail "the uninstaller left $key"
echo "uninstalled: program, Start-menu entry and uninstall entry removed"
SCRIPT
