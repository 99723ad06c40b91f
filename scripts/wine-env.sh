#!/usr/bin/env bash
# Runs a command with Wine set up for this project's Windows programs: 64-bit,
# a private prefix (created on first use), no debug chatter, no prompts for
# Wine's .NET and HTML engines (the programs need neither). With
# WINE_LOGPIXELS=144 the prefix's display has that DPI (150 %).
#   wine-env.sh PREFIX COMMAND [ARGS...]
set -euo pipefail
export WINEPREFIX=$(realpath -m "$1")
shift
export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1
  wineserver -w
fi
if [ -n "${WINE_LOGPIXELS:-}" ] && [ ! -f "$WINEPREFIX/.logpixels-$WINE_LOGPIXELS" ]; then
  # The user's setting, and the machine's that Wine falls back on.
  for key in 'HKCU\Control Panel\Desktop' 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts'; do
    wine reg add "$key" /v LogPixels /t REG_DWORD /d "$WINE_LOGPIXELS" /f >/dev/null 2>&1
  done
  wineserver -w
  rm -f "$WINEPREFIX"/.logpixels-*
  touch "$WINEPREFIX/.logpixels-$WINE_LOGPIXELS"
fi
[ "${1:-}" = wineboot ] && exit 0
exec "$@"
