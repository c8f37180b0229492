#!/usr/bin/env bash
# Runs every scenario script of tests/scenarios through two builds of mixstage with a picture taken
# after each step (and every half second of each wait), the stage opened directly on Theme1, after the
# whole start-up, and on Theme1 with both ad controllers in test mode (so nothing covers the palette
# and the scripts' drags reach the slots), and compares the traces, the mixes and every picture byte
# for byte. Used to prove that a change of how frames are drawn changes no pixel of any frame the
# game shows.
#
# Usage: tools/compare-shots.sh OLD_MIXSTAGE NEW_MIXSTAGE [SCRIPT_DIR]
# Prints one line per run that differs (what differs: the exit status, the trace from a line, the
# mix, the named pictures) and a summary; exits 1 when anything differs, 2 on bad usage. Both builds
# read the same content folder: MIXSTAGE_CONTENT is set to the NEW build's unless given.
set -uo pipefail
[ $# -ge 2 ] || { echo "usage: $0 OLD_MIXSTAGE NEW_MIXSTAGE [SCRIPT_DIR]" >&2; exit 2; }
command -v jq > /dev/null || { echo "$0: needs jq" >&2; exit 2; }
old=$(realpath "$1"); new=$(realpath "$2")
scripts=${3:-$(dirname "$0")/../tests/scenarios}
for bin in "$old" "$new"; do [ -x "$bin" ] || { echo "$0: $bin is not a program" >&2; exit 2; }; done
: "${MIXSTAGE_CONTENT:=$(dirname "$new")/../../content}"
export MIXSTAGE_CONTENT
# shellcheck source=compare-common.sh
. "$(dirname "$0")/compare-common.sh"
work=$(mktemp -d /tmp/compare-shots.XXXXXX)
trap 'rm -rf "$work"' EXIT
ways=("--set Stage.Theme=Theme1" "" "--set Stage.Theme=Theme1 --set AdsManager.isDebug=true --set SecondaryAdsManager.isDebug=true")
names=(theme1 start theme1-noads)
runs=0 differ=0 pictures=0

# The script with a shot after every step that leads to a frame: waits are cut into half seconds
# (at most 40 pieces), each followed by a shot; the leading prefs steps and the ending steps get none.
with_shots() {  # SCRIPT > SCRIPT_WITH_SHOTS
  jq '[foreach .[] as $s (0; . + 1;
        if ($s | type) == "object" and ($s | has("prefs") or has("quit") or has("kill")) then [$s]
        elif ($s | type) == "object" and ($s | has("wait")) and ($s.wait | type) == "number" and $s.wait > 0.5 then
          ($s.wait / 0.5 | ceil | if . > 40 then 40 else . end) as $n
          | [range($n) as $i | {"wait": ($s.wait / $n)}, {"shot": "s\(.)_\($i)"}]
        else [$s, {"shot": "s\(.)"}] end)] | add' "$1"
}

run() {  # BIN SCRIPT WAY OUT
  rm -rf "$work/data" "$4.shots"
  mkdir -p "$4.shots"
  "$1" sim --script "$2" --trace "$4.jsonl" --wav "$4.wav" --data-dir "$work/data" --device-id scenario-device \
    --seed 11 --shots "$work/shots" $3 > /dev/null 2> "$4.err"
  echo $? > "$4.status"
  # The trace names the pictures' folder, the same for both runs; the pictures are kept apart.
  if [ -d "$work/shots" ]; then mv "$work/shots"/* "$4.shots"/ 2> /dev/null; rm -rf "$work/shots"; fi
}

for script in "$scripts"/*.json; do
  jq -e 'type == "array"' "$script" > /dev/null 2>&1 || continue  # a bad script is the bad-input tests' business
  with_shots "$script" > "$work/script.json" || continue
  for i in 0 1 2; do
    base=$(basename "$script" .json).${names[$i]}
    run "$old" "$work/script.json" "${ways[$i]}" "$work/old"
    run "$new" "$work/script.json" "${ways[$i]}" "$work/new"
    runs=$((runs + 1))
    what=$(differences "$work/old" "$work/new")
    shots=""
    for name in $( (ls "$work/old.shots"; ls "$work/new.shots") | sort -u); do
      pictures=$((pictures + 1))
      cmp -s "$work/old.shots/$name" "$work/new.shots/$name" || shots="$shots $name"
    done
    [ -n "$shots" ] && what="$what pictures:$shots"
    if [ -n "$what" ]; then
      differ=$((differ + 1))
      echo "$base:$what"
    fi
  done
done
echo "compare-shots: $runs runs, $pictures pictures, $differ differ"
[ "$differ" -eq 0 ]
