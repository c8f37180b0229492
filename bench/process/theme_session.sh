#!/usr/bin/env bash
# Writes the steps of a session that goes through themes in turn: in each, seven performers are
# placed, played for a while, drawn (a shot) and sent away with the reset button, and the next theme
# opens on the empty stage. The first theme is the one the run starts on (--set Stage.Theme=...).
#   bench/process/theme_session.sh Theme1 Theme2 ... > steps.json
set -euo pipefail
# Seven palette cells of each theme that are open to a new player.
declare -A open_cells=([Theme1]="0 2 3 4 5 7 9" [Theme2]="0 2 3 4 5 7 9" [Theme3]="0 1 2 3 4 6 7"
  [Theme4]="0 1 2 4 5 6 8" [Theme5]="0 2 3 5 6 7 8" [Theme6]="0 1 2 3 4 7 8")
stage=Canvas/Screen/ScreenInGame
echo '['
echo '  {"prefs": {"count_rate": 1000, "Rating": 1000}},'
echo '  {"wait": 0.5},'
first=1
for theme in "$@"; do
  if [ "$first" -eq 0 ]; then
    echo "  {\"theme\": \"$theme\"},"
    echo '  {"wait": 0.5},'
  fi
  first=0
  read -r -a cells <<<"${open_cells[$theme]}"
  for slot in 0 1 2 3 4 5 6; do
    echo "  {\"drag\": {\"from\": \"$stage/_soundUIItemList/${cells[$slot]}/Drag\", \"to\": \"$stage/_midiPositions/$slot/$slot/FingerDrop\", \"seconds\": 0.4}},"
    echo '  {"wait": 0.6},'
  done
  echo '  {"wait": 4},'
  echo "  {\"shot\": \"$theme-band\"},"
  echo "  {\"tap\": \"$stage/_btnReset\"},"
  echo '  {"wait": 2},'
  echo "  {\"shot\": \"$theme-empty\"},"
done
echo '  {"quit": true}'
echo ']'
