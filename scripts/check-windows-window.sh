#!/usr/bin/env bash
# The window on Qt's native Windows platform under Wine, driven from outside
# as a user would: the program started with three files whose names hold
# Chinese and spaces, "开始合并" clicked, the output's full path typed into the
# native save dialog and Enter pressed; then the success message must show
# and the output must be the inputs' bytes in list order, with no temporary
# file left. At a DPI of 144 (150 %) the window must be the same window made
# 1.5 times larger.
#   check-windows-window.sh PREFIX PROGRAM.exe DPI [SCREENSHOT.png]
# PREFIX is made afresh with the DPI as the display's; SCREENSHOT, when given,
# is the window with its list, before the merge. Each step's picture is kept
# in PREFIX-steps/ when a step fails.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
prefix=$(realpath -m "$1")
exe=$(realpath "$2")
dpi=$3
shot=${4:+$(realpath -m "$4")}
steps=$prefix-steps
rm -rf "$prefix" "$steps"
mkdir -p "$steps"

# 1920x1080 is room for the window and its dialog at 150 %.
xvfb-run -a -s "-screen 0 1920x1080x24 -dpi $dpi" bash -s "$here" "$prefix" "$exe" "$dpi" "$steps" "$shot" <<'SCRIPT'
set -euo pipefail
here=$1 prefix=$2 exe=$3 dpi=$4 steps=$5 shot=$6
w() { bash "$here/wine-env.sh" "$prefix" "$@"; }
step=0
picture() { import -window root "$steps/$(printf %02d $((++step)))-$1.png" 2>/dev/null || true; }
app=""
fail() {
  echo "window check ($dpi dpi): $*" >&2
  picture failed
  [ -z "$app" ] || kill "$app" 2>/dev/null || true
  w wineserver -k 2>/dev/null || true
  echo "window check: the screen at each step is in $steps" >&2
  exit 1
}
# Polls a command until it succeeds; false after the seconds given.
wait_for() {
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < end)) || return 1
    sleep 0.2
  done
}
# The X window whose title is exactly the given one, shown.
window_named() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1; }
has_window() { [ -n "$(window_named "$1")" ]; }
# Until the window's pixels hold still: painted, the list's facts shown. A
# blinking caret makes every other picture the same, which counts as still.
wait_painted() {
  local last="" before="" now end=$((SECONDS + 30))
  while ((SECONDS < end)); do
    now=$(import -window "$1" rgb:- 2>/dev/null | md5sum)
    [ "$now" = "$last" ] || [ "$now" = "$before" ] && return 0
    before=$last last=$now
    sleep 0.3
  done
  fail "the window kept changing for 30 s"
}
# What the clipboard holds, as the X side sees Wine's (Wine hands it over).
clipboard() { timeout 5 xclip -o -selection clipboard 2>/dev/null | tr -d '\r' || true; }

WINE_LOGPIXELS=$dpi w wineboot

# A reader's novel in the Documents folder: GBK, UTF-8, CRLF and no final
# line break, so that any change of a byte shows.
user_dir=$(find "$prefix/drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -n1)
win_docs="C:\\users\\$(basename "$user_dir")\\Documents"
docs="$user_dir/Documents"
# Wine links the user's folders to the host's home: one of the prefix's own.
[ ! -L "$docs" ] || rm "$docs"
folder="小说 集"
mkdir -p "$docs/$folder"
names=("序章 风起.txt" "第1章 归途.txt" "第2章 夜雨.txt")
printf '\xd0\xf2\xd5\xc2 \xb7\xe7\xc6\xf0\r\n' >"$docs/$folder/${names[0]}"
printf '第一章 归途\r\n她回来了。\r\n' >"$docs/$folder/${names[1]}"
printf '第二章 夜雨\n没有换行的结尾' >"$docs/$folder/${names[2]}"
args=()
for n in "${names[@]}"; do args+=("$win_docs\\$folder\\$n"); done
output_name="合并 结果.txt"
output="$docs/$output_name"

w wine "$exe" "${args[@]}" &
app=$!
wait_for 120 has_window 'QoravinTxt合并器' || fail "no main window within 120 s"
main=$(window_named 'QoravinTxt合并器')
# The fixed 600x397 window, scaled as a whole.
scaled() { echo $((($1 * dpi * 2 + 96) / 192)); } # rounded, as Qt does
want="$(scaled 600)x$(scaled 397)"
size() { xdotool getwindowgeometry "$main" | sed -n 's/^ *Geometry: //p'; }
[ "$(size)" = "$want" ] || fail "the window is $(size), not $want"
wait_painted "$main"
picture window
[ -z "$shot" ] || { mkdir -p "$(dirname "$shot")" && import -window "$main" "$shot"; }

# 开始合并, at its place in the form (496,276 75x25), scaled.
xdotool mousemove --window "$main" "$(scaled $((496 + 37)))" "$(scaled $((276 + 12)))" click 1
wait_for 60 has_window '文件合并另存为' || fail "no save dialog (文件合并另存为) within 60 s"
dialog=$(window_named '文件合并另存为')
wait_painted "$dialog"
picture save-dialog
# The name box has the focus; Wine's dialog takes a full path there.
typed="$win_docs\\$output_name"
in_box() { [ "$(clipboard)" = "$typed" ]; }
# Letters X has no key for (the Chinese ones) are typed through a key that
# xdotool remaps for each; again, slower, where one went astray.
for delay in 150 400 800; do
  xdotool key ctrl+a BackSpace
  xdotool type --delay "$delay" "$typed"
  xdotool key ctrl+a ctrl+c
  ! wait_for 10 in_box || break
  echo "window check: the name box holds \"$(clipboard)\", not \"$typed\"" >&2
done
in_box || fail "the name could not be typed into the save dialog"
picture name-typed
xdotool key Return

wait_for 60 has_window '提示' || fail "no message (提示) within 60 s of the dialog's acceptance"
box=$(window_named '提示')
wait_painted "$box"
picture message
# A Qt message box copies its title, text and buttons with Ctrl+C.
xdotool key ctrl+c
said() { grep -qx '恭喜，文件合并成功！' <<<"$(clipboard)"; }
wait_for 10 said || fail "the message says \"$(clipboard)\""
[ -f "$output" ] || fail "no output at $output"
cmp -s "$output" <(for n in "${names[@]}"; do cat "$docs/$folder/$n"; done) \
  || fail "the output is not the inputs' bytes in list order"
others=$(find "$docs" -maxdepth 1 -type f ! -name "$output_name")
[ -z "$others" ] || fail "left beside the output: $others"
xdotool key Return
gone() { ! has_window '提示'; }
wait_for 30 gone || fail "the message did not close on Enter"
picture merged

# Closing the window ends the program, with status 0.
# (a click on the welcome text first, which does nothing but activate it)
xdotool mousemove --window "$main" "$(scaled 100)" "$(scaled 30)" click 1 key alt+F4
ended() { ! kill -0 "$app" 2>/dev/null; }
wait_for 30 ended || fail "the program still runs 30 s after its window was closed"
status=0
wait "$app" || status=$?
app=""
((status == 0)) || fail "the program ended with status $status"
w wineserver -k || true
echo "window checked on the windows platform at $dpi dpi: merged through the save dialog, success shown"
SCRIPT
rm -rf "$steps"
