#!/usr/bin/env bash
# Checks the Windows installer under Wine, as a user would meet it: a silent
# install (/S) into a fresh prefix puts the program with its licence,
# notices and Chinese dictionaries, its Start-menu entry and its uninstall entry in place, with the
# console twin, the "发送到" shortcut and the "打开方式" keys for .txt, and (asked
# for with /PATH) its folder at the end of the user's PATH, a PATH longer than
# NSIS's strings kept whole and of its type; the installed program starts and
# shows its window (on a virtual display); the silent uninstaller removes all
# of it and leaves PATH as it was, and keeps the program's settings; the
# uninstaller run by hand asks about them, and removes them when told to.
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
# A PATH of over 4,000 characters, unexpanded variables included.
old_path='%SystemRoot%\system32;%SystemRoot%'
for i in $(seq -w 1 200); do old_path+=";C:\Program Files\Some Tool $i\bin\x64"; done
((${#old_path} > 4000)) || fail "the test PATH is too short"
w wine reg add 'HKCU\Environment' /v Path /t REG_EXPAND_SZ /d "$old_path" /f >/dev/null 2>&1
# reg query's line for a value: "    NAME    TYPE    DATA".
reg_value() { w wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *\(REG_[A-Z_]*\) *//p"; }
reg_type() { w wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *\(REG_[A-Z_]*\).*/\1/p"; }

w wine "$setup" /S /PATH
w wineserver -w

user_dir=$(find "$prefix/drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -n1)
inst="$user_dir/AppData/Local/Programs/QoravinTxtMerger"
exe="$inst/qoravin-txt-merger.exe"
link="$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/QoravinTxt合并器.lnk"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\QoravinTxtMerger'
[ -f "$exe" ] || fail "no program at $exe"
[ -f "$inst/uninstall.exe" ] || fail "no uninstaller in $inst"
for doc in LICENSE.txt THIRD-PARTY-NOTICES.txt opencc/t2s.json opencc/s2twp.json opencc/STPhrases.txt; do
  [ -f "$inst/$doc" ] || fail "no $doc beside the program"
done
[ -f "$link" ] || fail "no Start-menu entry at $link"
# The zip's marker would keep the installed program's settings beside it, in a folder it may lose.
[ ! -e "$inst/portable.ini" ] || fail "the installer put the portable marker beside the program"
w wine reg query "$key" /v UninstallString >/dev/null 2>&1 || fail "no uninstall entry $key"
[ -f "$inst/qoravin-txt-merger.com" ] || fail "no console program beside $exe"
sendto="$user_dir/AppData/Roaming/Microsoft/Windows/SendTo/QoravinTxt合并器.lnk"
[ -f "$sendto" ] || fail "no 发送到 shortcut at $sendto"
apps='HKCU\Software\Classes\Applications\qoravin-txt-merger.exe'
openwith='HKCU\Software\Classes\.txt\OpenWithList\qoravin-txt-merger.exe'
w wine reg query "$apps\shell\open\command" 2>/dev/null | grep -q 'qoravin-txt-merger.exe" "%1"' \
  || fail "no open command under $apps"
w wine reg query "$apps\SupportedTypes" /v .txt >/dev/null 2>&1 || fail "no .txt under $apps\SupportedTypes"
w wine reg query "$openwith" >/dev/null 2>&1 || fail "not in 打开方式 for .txt ($openwith)"
[ -n "$(reg_value "$key" Publisher)" ] || fail "no Publisher in $key"
size=$(reg_value "$key" EstimatedSize)
((size > 1000)) || fail "EstimatedSize in $key is $size (KiB)"
[[ $(reg_value "$key" DisplayIcon) == *qoravin-txt-merger.exe ]] || fail "no DisplayIcon in $key"
winst=$(reg_value "$key" InstallLocation)
[ "$(reg_type 'HKCU\Environment' Path)" = REG_EXPAND_SZ ] || fail "PATH lost its type"
[ "$(reg_value 'HKCU\Environment' Path)" = "$old_path;$winst" ] || fail "PATH is not the old one and the program's folder"
echo "installed: $exe (with the console program, 发送到, 打开方式 and PATH)"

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

# The settings as the installed program keeps them (QSettings, in the registry).
settings='HKCU\Software\Qoravin\qoravin-txt-merger'
w wine reg add "$settings\options" /v addLineBreaksAction /t REG_SZ /d true /f >/dev/null 2>&1
w wine "$inst/uninstall.exe" /S
w wineserver -w
for _ in $(seq 30); do [ -e "$exe" ] || break; sleep 1; done
[ ! -e "$exe" ] || fail "the uninstaller left $exe"
[ ! -e "$inst" ] || fail "the uninstaller left $inst"
[ ! -e "$link" ] || fail "the uninstaller left $link"
! w wine reg query "$key" >/dev/null 2>&1 || fail "the uninstaller left $key"
[ ! -e "$sendto" ] || fail "the uninstaller left $sendto"
! w wine reg query "$apps" >/dev/null 2>&1 || fail "the uninstaller left $apps"
! w wine reg query "$openwith" >/dev/null 2>&1 || fail "the uninstaller left $openwith"
[ "$(reg_type 'HKCU\Environment' Path)" = REG_EXPAND_SZ ] || fail "PATH lost its type on uninstall"
[ "$(reg_value 'HKCU\Environment' Path)" = "$old_path" ] || fail "the uninstaller did not give PATH back as it was"
w wine reg query "$settings\options" /v addLineBreaksAction >/dev/null 2>&1 || fail "the silent uninstaller removed the settings"
echo "uninstalled: program, shortcuts, registry entries and the PATH entry removed, the settings kept"

# By hand: "卸载(U)" on its first page (Enter), then its question about the
# settings, answered 是(Y), then "关闭(C)" (Enter) when it is done.
w wine "$setup" /S
w wineserver -w
uninstaller_windows() { xdotool search --onlyvisible --name '卸载' 2>/dev/null | wc -l; }
wait_until() {
  local end=$((SECONDS + 60))
  until eval "$1"; do ((SECONDS < end)) || fail "$2"; sleep 0.3; done
}
w wine "$inst/uninstall.exe" &
wait_until '(($(uninstaller_windows) == 1))' "the uninstaller showed no window"
sleep 1
xdotool key Return
wait_until '(($(uninstaller_windows) == 2))' "the uninstaller asked nothing about the settings"
sleep 1
xdotool key y
wait_until '[ ! -e "$exe" ]' "the uninstaller run by hand left $exe"
sleep 1
xdotool key Return
wait_until '(($(uninstaller_windows) == 0))' "the uninstaller did not close"
w wineserver -w
! w wine reg query "$settings" >/dev/null 2>&1 || fail "told to, the uninstaller left the settings $settings"
! w wine reg query 'HKCU\Software\Qoravin' >/dev/null 2>&1 || fail "the uninstaller left HKCU\Software\Qoravin"
[ ! -e "$inst" ] || fail "the uninstaller run by hand left $inst"
echo "uninstalled by hand: asked, and the settings removed"
SCRIPT
