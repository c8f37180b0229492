#!/usr/bin/env bash
# What the ad logic earns and what it costs the player, in money: one scripted ten-minute session
# (bench/revenue/session.json: two themes, a reset, one rewarded advertisement, a player who closes
# every advertisement as soon as it lets them) on the shipped simulated networks, run twice with the
# same seed: with the remote configuration a publisher serves (bench/revenue/remote.json) and with
# the remote configuration's defaults. Each figure comes from `mixstage ads-report` on the run's
# analytics, printed only once the run ended well and reached ten minutes of play.
#   bench/revenue.sh [BUILD]      (default build/release)
set -euo pipefail
build=${1:-build/release}
program=${MIXSTAGE_BIN:-$build/src/app/mixstage}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# One figure of a report's JSON (one member a line, as the report writes it).
figure() { sed -n "s/^  \"$2\": \([-0-9.e+]*\),*$/\1/p" "$1"; }

# run NAME [SIM ARGS...]: the session, checked, then its report in $work/NAME/report.json.
run() {
  local name=$1
  shift
  local dir=$work/$name
  mkdir -p "$dir"
  "$program" sim --script "$here/revenue/session.json" --trace "$dir/trace.jsonl" --data-dir "$dir/data" --seed 1 "$@" \
    >"$dir/out" 2>&1 || { cat "$dir/out" >&2; fail "the $name session did not run to its end"; }
  # The state the figures are named after: ten minutes of play, the session's last dump.
  local at
  at=$(sed -n 's/.*"rt":\([0-9.]*\),"type":"dump","label":"ten minutes".*/\1/p' "$dir/trace.jsonl")
  [ -n "$at" ] || fail "the $name session never reached its end"
  awk -v t="$at" 'BEGIN { exit !(t >= 595) }' || fail "the $name session ended after $at s, not ten minutes"
  "$program" ads-report --data-dir "$dir/data" --json "$dir/report.json" >"$dir/report.txt" 2>&1 ||
    { cat "$dir/report.txt" >&2; fail "no report of the $name session"; }
  local play
  play=$(figure "$dir/report.json" play_seconds)
  awk -v t="$play" 'BEGIN { exit !(t >= 595) }' || fail "the $name session's report counts $play s of play"
}

served=()
while read -r key value; do
  served+=(--set "RemoteConfigControl.$key=$value")
done < <(sed -n 's/^ *"\([a-z_]*\)": *\([-0-9.a-z]*\),*$/\1 \2/p' "$here/revenue/remote.json")
[ "${#served[@]}" -gt 0 ] || fail "bench/revenue/remote.json holds no values"
run served "${served[@]}"
run defaults

echo "A scripted ten-minute session on the shipped simulated networks (seed 1):"
printf "  %-48s %14s %16s\n" "" "served config" "remote defaults"
row() {
  printf "  %-48s %14s %16s\n" "$1" "$(printf "$2" "$(figure "$work/served/report.json" "$3")")" \
    "$(printf "$2" "$(figure "$work/defaults/report.json" "$3")")"
}
row "revenue per 10 minutes of play (USD)" "%.4f" revenue_per_10_minutes_usd
row "interstitials per minute" "%.2f" interstitials_per_minute
row "full-screen advertisements' time on screen (s)" "%.1f" full_screen_seconds
row "longest stretch of play without one (s)" "%.1f" longest_stretch_seconds
