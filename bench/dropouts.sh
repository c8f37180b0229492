#!/usr/bin/env bash
# The real program playing seven performers to a real sound server while every core is kept busy:
# a private PulseAudio server with a null sink, the program in a window under Xvfb with
# SDL_AUDIODRIVER=pulseaudio, a one-minute recording of the sink's monitor (parec, as a real-time
# thread so that the recorder is not the one starved) while stress-ng keeps one busy worker per core,
# and the recording analysed for runs of exact zeros and for jumps larger than any step the same mix
# makes when the simulator renders it (analyse_recording). Also prints the depth the server keeps
# queued for the program (its buffer latency plus the sink's, from pactl), whose goal is at most two
# 512-frame buffers (21.3 ms).
#
# The run must place all seven (the trace's drag records), keep them playing while recorded (no loop
# stop or pause in the trace), record the whole minute and end cleanly; otherwise the bench fails and
# prints no figure of it. Exits 77 (skipped) without Xvfb, PulseAudio, parec or stress-ng.
#   bench/dropouts.sh [BUILD]      (default build/release)
set -euo pipefail
build=${1:-build/release}
program=${MIXSTAGE_BIN:-$(cd "$build" && pwd)/src/app/mixstage}
analyse=$(cd "$build" && pwd)/bench/analyse_recording
seconds=${DROPOUT_SECONDS:-60}
here=$(cd "$(dirname "$0")" && pwd)
for tool in pulseaudio pactl parec stress-ng sox; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed (tools/bootstrap.sh installs it)"
    exit 77
  fi
done
XVFB_FIRST=${XVFB_FIRST:-160}
XVFB_LAST=${XVFB_LAST:-169}
bin=$program
# shellcheck source=../tests/window/xvfb.sh
source "$here/../tests/window/xvfb.sh"

pulse_pid="" stress_pid="" recorder_pid=""
stop_helpers() {
  for pid in $recorder_pid $stress_pid $pulse_pid; do kill "$pid" 2>/dev/null || true; done
  for pid in $recorder_pid $stress_pid $pulse_pid; do wait "$pid" 2>/dev/null || true; done
  recorder_pid="" stress_pid="" pulse_pid=""
}
trap 'stop_helpers; cleanup' EXIT

# The server of this run alone: its own runtime folder, so neither the machine's server (if any) nor
# another run's is touched, and no autospawned one.
export XDG_RUNTIME_DIR=$work/pulse-runtime PULSE_SERVER=unix:$work/pulse-runtime/pulse/native
mkdir -m 700 "$XDG_RUNTIME_DIR"
pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --disallow-module-loading \
  --log-target=file:"$work/pulse.log" -L "module-native-protocol-unix" \
  -L "module-null-sink sink_name=bench rate=48000 format=float32le channels=2" &
pulse_pid=$!
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl info >/dev/null 2>&1 || fail "the PulseAudio server did not start: $(cat "$work/pulse.log")"

# The music's own largest step: the same seven performers rendered by the simulator.
"$program" sim --script "$here/../tests/scenarios/stage_full_band.json" --trace "$work/sim.jsonl" \
  --data-dir "$work/sim-data" --set Stage.Theme=Theme1 --set AdsManager.isDebug=true \
  --set SecondaryAdsManager.isDebug=true --wav "$work/sim.wav" >"$work/sim.log" 2>&1 || fail "the simulator run failed"
[ "$(grep -c '"placed":true' "$work/sim.jsonl")" -eq 7 ] || fail "the simulator run did not place seven performers"
sox "$work/sim.wav" -t f32 "$work/sim.raw"
# (Only the step is read: that mix holds a silence of its own, between the first drop's click and the first verse.)
largest=$({ "$analyse" "$work/sim.raw" || true; } | sed -n 's/.*largest step \([0-9.]*\).*/\1/p')
[ -n "$largest" ] || fail "the simulator's mix could not be analysed"
max_step=$(awk -v l="$largest" 'BEGIN { printf "%.3f", l * 1.05 + 0.001 }')

# Palette cells 0, 2, 3, 4, 5, 7, 9 onto slots 0..6, as the full-band scenario and bench/window.sh do.
#        cell x  to x  to y  cell y
drags=("70 10 246 745" "270 133 246 745" "370 263 246 745" "470 393 246 745" "70 63 519 840" "270 198 519 840"
       "470 333 519 840")
export SDL_AUDIODRIVER=pulseaudio
# The advertising test modes keep full-screen advertisements (and the ad breaks that pause the music
# for them) away for the whole minute.
start_program --set Stage.Theme=Theme1 --set AdsManager.isDebug=true --set SecondaryAdsManager.isDebug=true
wait_for '"type":"view","name":"ScreenInGame","showing":true' "stage"
for d in "${drags[@]}"; do
  set -- $d
  place_icon_at "$1" "$2" "$3" "$4"
done
mark
wait_for '"type":"pass"' "pass with all seven"
grep -q "no sound device" "$work/log" && fail "the program found no sound device on the PulseAudio server"
depth=$(pactl list sink-inputs | awk '/Buffer Latency:/ { b = $3 } /Sink Latency:/ { s = $3 } END { if (b != "") printf "%.2f", (b + s) / 1000 }')
[ -n "$depth" ] || fail "the program has no stream on the server"

stress-ng --cpu "$(nproc)" --quiet &
stress_pid=$!
sleep 1
mark
# A real-time recorder where the machine allows one; a starved recorder drops what it missed, which
# the length check below catches.
recorder=(parec --device=bench.monitor --format=float32le --rate=48000 --channels=2 --latency-msec=20)
chrt -f 20 true 2>/dev/null && recorder=(chrt -f 20 "${recorder[@]}")
"${recorder[@]}" >"$work/recording.raw" &
recorder_pid=$!
sleep "$seconds"
kill "$recorder_pid" 2>/dev/null || true
wait "$recorder_pid" 2>/dev/null || true
recorder_pid=""
kill "$stress_pid" 2>/dev/null || true
wait "$stress_pid" 2>/dev/null || true
stress_pid=""
problem=$(sed -n "$((trace_mark + 1)),\$p" "$trace" | grep -E '"type":"loop","kind":"(stop|pause)"' | head -n 1 || true)
finish_program
[ -z "$problem" ] || fail "the seven performers did not play throughout the recording: $problem"
recorded=$(stat -c %s "$work/recording.raw")
[ "$recorded" -ge $((seconds * 48000 * 8 * 98 / 100)) ] ||
  fail "the recording holds $((recorded / 384000)) s, not $seconds: the recorder could not keep up"

status=0
"$analyse" "$work/recording.raw" --max-step "$max_step" >"$work/analysis.txt" || status=$?
[ "$status" -le 1 ] || fail "the recording could not be analysed: $(cat "$work/analysis.txt")"
echo "Seven performers on a PulseAudio null sink, every core busy, $seconds s recorded (goal: no zero run, no jump):"
sed 's/^/  /' "$work/analysis.txt"
echo "  server queue for the program: $depth ms (goal: at most two 512-frame buffers, 21.33 ms)"
