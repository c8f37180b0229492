# Measures one recorded mix: takes the passes where all seven performers play (from the trace's voice
# starts), runs `sox stats` on them, and checks the onsets against the beat grid from the pass start.
import json
import struct
import subprocess
import sys

theme, trace_file, wav_file = sys.argv[1:4]
RATE = 48000
BPM = {"Theme1": 100, "Theme3": 100, "Theme5": 100, "Theme2": 90, "Theme4": 90, "Theme6": 90}[theme]

passes = {}
for line in open(trace_file):
    e = json.loads(line)
    if e["type"] == "voice" and e["kind"] == "start" and e["clip"] != "audio/click":
        passes.setdefault(e["sample"], []).append(e["clip"])
full = [s for s, clips in sorted(passes.items()) if len(clips) == 7]
if len(full) < 2:
    sys.exit(f"{theme}: fewer than two passes with seven performers ({ {s: len(c) for s, c in passes.items()} })")
start, end = full[0], full[-1]
starts_alike = all(len(set(passes[s])) == 7 for s in full)

stats = subprocess.run(["sox", wav_file, "-n", "trim", f"{start}s", f"={end}s", "stats"], capture_output=True, text=True).stderr
wanted = {}
for row in stats.splitlines():
    for key in ("Pk lev dB", "RMS lev dB", "RMS Pk dB", "Crest factor", "Flat factor", "Pk count", "DC offset"):
        if row.startswith(key):
            wanted[key] = row.split()[len(key.split())]

# Onsets against the beat: a 1 ms energy envelope of the high-passed mix (where the transients are)
# from the first full pass on. Its rises are folded over one beat counted from each pass's start (a
# pass starts a frame after the last one's cycle, so one grid from the first start would drift); the
# strongest rise should sit on the beat (phase 0). The envelope's autocorrelation gives the tempo heard.
# The transients stand out above 3 kHz, where held notes and pads carry little energy.
bright = wav_file[:-4] + ".bright.wav"
subprocess.run(["sox", wav_file, bright, "highpass", "3000"], check=True)
with open(bright, "rb") as f:
    data = f.read()
at, channels, pcm = 12, 2, b""
while at + 8 <= len(data):
    cid, size = data[at:at + 4], struct.unpack("<I", data[at + 4:at + 8])[0]
    if cid == b"fmt ":
        channels = struct.unpack("<H", data[at + 10:at + 12])[0]
    if cid == b"data":
        pcm = data[at + 8:at + 8 + size]
        break
    at += 8 + size + (size & 1)
first = struct.unpack(f"<{len(pcm) // 2}h", pcm)[0::channels]
ms = RATE // 1000
env = []
for k in range(start // ms, end // ms):
    chunk = first[k * ms:(k + 1) * ms]
    env.append(sum(x * x for x in chunk) / len(chunk))
beat_ms = 60000.0 / BPM
folded = [0.0] * int(round(beat_ms))
pass_ms = [(s - start) // ms for s in full]
for k in range(1, len(env)):
    since = k - max(p for p in pass_ms if p <= k)
    folded[int(since % beat_ms) % len(folded)] += max(0.0, env[k] - env[k - 1])
# The same rises on the 16th-note grid: off-beat parts (organ stabs, snaps) may outweigh the beat, but
# every onset still sits on a step.
step_ms = beat_ms / 4
steps = [0.0] * int(round(step_ms))
for i, r in enumerate(folded):
    steps[int(i % step_ms) % len(steps)] += r
step_peak = max(range(len(steps)), key=lambda i: steps[i])
step_phase_ms = min(step_peak, len(steps) - step_peak)
peak = max(range(len(folded)), key=lambda i: folded[i])
phase_ms = min(peak, len(folded) - peak)
contrast = folded[peak] / (sum(folded) / len(folded))
def corr(lag):
    return sum(env[k] * env[k + lag] for k in range(0, len(env) - lag, 2))
lags = range(int(beat_ms * 0.6), int(beat_ms * 1.6))
best = max(lags, key=corr)
print(f"{theme}: passes with 7 performers={len(full)} same-sample={starts_alike} " +
      " ".join(f"{k}={v}" for k, v in wanted.items()) +
      f" strongest-rise-phase={phase_ms} ms from the beat, {step_phase_ms} ms from a step (contrast {contrast:.1f}x) tempo-heard={60000.0 / best:.1f} BPM (grid {BPM})")
