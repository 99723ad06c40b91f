#!/usr/bin/env bash
# Builds the program and starts it. Without a display it runs the window on a
# virtual one (Xvfb), saves a screenshot and says where.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh
cmake --preset default
cmake --build --preset default --parallel "$(nproc)" --target qoravin-txt-merger
app=build/app/qoravin-txt-merger

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$app" "$@"
fi

shot="$PWD/build/screenshot.png"
echo "No display found: running the window on a virtual display (Xvfb)."
xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" bash -c '
  "$1" & pid=$!
  sleep 3
  import -window root -crop 600x397+380+197 +repage "$2"
  kill "$pid"; wait "$pid" 2>/dev/null || true
' _ "$app" "$shot"
echo "Screenshot of the window: $shot"
