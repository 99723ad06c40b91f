#!/usr/bin/env bash
# Runs a command with Wine set up for this project's Windows programs: 64-bit,
# a private prefix (created on first use), no debug chatter, no prompts for
# Wine's .NET and HTML engines (the programs need neither).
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
[ "${1:-}" = wineboot ] && exit 0
exec "$@"
