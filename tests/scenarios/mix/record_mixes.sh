#!/usr/bin/env bash
# Records a mix of seven performers on every theme with the simulator and measures it: sox stats
# (levels, clipping) over the passes where all seven play, and the onsets against the theme's beat
# grid counted from the pass start the trace reports.
# Usage: record_mixes.sh MIXSTAGE_BINARY OUT_FOLDER [THEME...]
set -eu
bin=$1
out=$2
shift 2
themes=${*:-Theme1 Theme2 Theme3 Theme4 Theme5 Theme6}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
stage=Canvas/Screen/ScreenInGame

for theme in $themes; do
  data="$out/$theme-data"
  rm -rf "$data"
  # A first run makes the preference store; then every sound is recorded as unlocked, so the first seven
  # cells are free on every theme.
  echo '[{"quit": true}]' >"$out/quit.json"
  "$bin" sim --script "$out/quit.json" --trace "$out/$theme-first.jsonl" --data-dir "$data" --set Stage.Theme=$theme
  record=$(python3 "$here/unlock_all.py")
  sqlite3 "$data/prefs.sqlite" "UPDATE prefs SET value='$record' WHERE key='UserData';"

  # Seven drags, one a second: cell i onto slot i; then six passes.
  {
    echo '[{"wait": 0.5},'
    for i in 0 1 2 3 4 5 6; do
      echo "{\"drag\": {\"from\": \"$stage/_soundUIItemList/$i/Drag\", \"to\": \"$stage/_midiPositions/$i/$i/FingerDrop\", \"seconds\": 0.4}}, {\"wait\": 0.6},"
    done
    echo '{"wait": 34}, {"quit": true}]'
  } >"$out/$theme.json"
  "$bin" sim --script "$out/$theme.json" --trace "$out/$theme.jsonl" --data-dir "$data" --seed 5 \
    --wav "$out/$theme.wav" --set Stage.Theme=$theme --set AdsManager.isDebug=true
  python3 "$here/measure_mix.py" "$theme" "$out/$theme.jsonl" "$out/$theme.wav"
done
