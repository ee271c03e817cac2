#!/usr/bin/env bash
# Takes the screenshots that the README shows (docs/*.png): the program on a private X
# server (Xvfb, openbox) in Swedish, driven from outside with xdotool as a user would, on
# a small generated folder of MP3 files. Builds the program in build/test first.
#   bash scripts/screenshots.sh [output folder, default docs]
set -euo pipefail
cd "$(dirname "$0")/.."
# Driving windows from outside races with the window manager now and then (a window that
# xdotool found is replaced before it is moved): such a run is tried again, up to 3 times.
if [ -z "${KVASTRA_SHOT_ATTEMPT:-}" ]; then
  for attempt in 1 2 3; do
    KVASTRA_SHOT_ATTEMPT=$attempt bash "$0" "$@" && exit 0
    echo "screenshots: attempt $attempt failed" >&2
  done
  exit 1
fi
out=$(realpath -m "${1:-docs}")
mkdir -p "$out"
source scripts/deps.sh
for tool in xdotool import; do
  command -v "$tool" >/dev/null || { echo "needs $tool (packages xdotool, imagemagick)" >&2; exit 1; }
done
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/test -j2 --target kvastra kvastra-cli >/dev/null
program=$PWD/build/test/src/Form1/kvastra
cli=$PWD/build/test/src/cli/kvastra-cli
gen_tree=$PWD/bench/gen_tree.py

KVASTRA_X_SCREEN=960x600x24 source scripts/x11-session.sh
# A fixed folder, as the tree's root label shows its path.
work=/tmp/kvastra-demo
rm -rf "$work"
mkdir -p "$work"
aux=$(mktemp -d)  # the background picture and the program's log, out of the folder shown
app_pid=""
finish() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  rm -rf "$work" "$aux"
  kvastra_stop_x
}
trap finish EXIT

# The folder: an album of untagged files, a tagged live recording with a long name, a
# picture. Frames of MPEG 1 layer III at 128 kbit/s, 44100 Hz (417 bytes each).
music="$work/Musik"
mkdir -p "$music/Album" "$music/Live"
mp3() {  # file, number of frames
  local frame; frame=$(mktemp -p "$aux")
  { printf '\xff\xfb\x90\x64'; head -c 413 /dev/zero; } >"$frame"
  for _ in $(seq "$2"); do cat "$frame"; done >"$1"
  rm "$frame"
}
mp3 "$music/Album/01_sommarbandet-morgonljus.mp3" 2400
mp3 "$music/Album/02_sommarbandet-kvällsvind.mp3" 3100
mp3 "$music/Live/Sommarbandet - Slottsskogen.mp3" 5200
mp3 "$music/Inspelning från sommarkonserten i Slottsskogen, hela konserten i ett stycke.mp3" 9000
head -c 350000 /dev/urandom >"$music/omslag.jpg"
"$cli" tag --artist "Sommarbandet" --title "Slottsskogen (live)" "$music/Live/Sommarbandet - Slottsskogen.mp3" >/dev/null
"$cli" tag --artist "Sommarbandet" --title "Hela konserten" \
  "$music/Inspelning från sommarkonserten i Slottsskogen, hela konserten i ett stycke.mp3" >/dev/null

convert -size 960x600 gradient:'#5e81ac-#2e3440' "$aux/background.png"
timeout 5 display -window root "$aux/background.png" 2>/dev/null || true

window() {  # the id of the window whose title matches the pattern $1 whole, once it is shown
  timeout 20 xdotool search --sync --onlyvisible --name "^$1\$" | head -n1
  sleep 0.5  # mapped; let the window manager finish placing it
}
shot() {  # the whole screen as $out/$1.png
  sleep 0.6
  import -window root "$out/$1.png"
  echo "$out/$1.png"
}
scan_folder() {  # GoForIt on the starting window: Enter presses the default button, the
                 # chooser takes the typed folder $1; the id of the tree window once it is done
  xdotool windowactivate --sync "$start" key Return
  local chooser
  chooser=$(window "Please Select Directory")
  xdotool windowactivate --sync "$chooser"
  xdotool type --delay 10 "$1"
  xdotool key Return
  window "F.*rdigt"
}
menu() {  # opens the tree window's popup menu at a point of the tree and picks an item
  xdotool mousemove --window "$tree" 150 150 click 3
  sleep 0.4
  [ $# -gt 0 ] && xdotool key --delay 60 "$@"
  return 0
}

cd "$work"
LANG=sv_SE.UTF-8 LC_ALL= "$program" >"$aux/kvastra.log" 2>&1 &
app_pid=$!
start=$(window "Starta h.*r")
xdotool windowmove "$start" 16 40
shot starting-window

tree=$(scan_folder "$music")
xdotool windowmove "$tree" 320 64 windowsize "$tree" 600 320
menu Down Return   # Expandera ALLT
menu
shot tree-window-menu
xdotool key Escape

menu Down Down Return   # Spara som TEXT: Qt's save dialog, centred over its window
window "Spara som" >/dev/null
shot save-dialog
xdotool key Escape

menu Down Down Down Return                       # Alfabetisera
menu Down Down Down Down Down Down Return        # + ID3 tag
sleep 1
shot tree-after-id3-tag

# The first album file: select it with the keyboard, then "Justera MP3-namn" (the seventh
# item: counted from the top, since the items after "Trädkarta" are disabled without a
# selection and the keys skip them).
xdotool mousemove --window "$tree" 60 8 click 1
xdotool key --delay 60 Down Down
menu Down Down Down Down Down Down Down Return
dialog=$(window "Mp3")
xdotool windowmove "$dialog" 120 330
xdotool windowactivate --sync "$dialog" key --delay 80 Tab Tab Tab space Tab
shot rename-dialog
xdotool key Escape

# GoForIt again: while the folder chooser is open, the tree window still takes the mouse.
xdotool windowmove "$tree" 560 250 windowsize "$tree" 390 300
xdotool windowactivate --sync "$start" key Return
window "Please Select Directory" >/dev/null
menu
shot chooser-and-tree-menu
xdotool key Escape

xdotool key Escape
kill "$app_pid"; wait "$app_pid" 2>/dev/null || true; app_pid=""

# The treemap of a generated tree of 3,000 entries: as kvastra-cli draws it, and as the
# window beside its tree window, after a click on a tile has selected that file in the tree.
demo="$work/Demo"
python3 "$gen_tree" "$demo" 3000 1 >/dev/null
rm -f "$demo/.complete"
"$cli" treemap "$demo" --size 960x600 -o "$out/treemap-demo.png"
LANG=sv_SE.UTF-8 LC_ALL= "$program" >"$aux/kvastra.log" 2>&1 &
app_pid=$!
start=$(window "Starta h.*r")
tree=$(scan_folder "$demo")
xdotool windowmove "$tree" 8 40 windowsize "$tree" 330 540
menu Down Down Down Down Down Down Down Down Return   # Trädkarta, the eighth item
treemap=$(window "Tr.*dkarta .*")
xdotool windowmove "$treemap" 350 40 windowsize "$treemap" 600 540
sleep 1
xdotool mousemove --window "$treemap" 120 100 click 1
sleep 0.3
xdotool mousemove --window "$treemap" 130 104
sleep 1.5  # the tooltip
shot treemap-window

kill "$app_pid"; wait "$app_pid" 2>/dev/null || true; app_pid=""
for png in starting-window tree-window-menu save-dialog tree-after-id3-tag rename-dialog chooser-and-tree-menu \
           treemap-demo treemap-window; do
  convert "$out/$png.png" -strip "$out/$png.png"
done
du -ch "$out"/*.png | tail -n1
