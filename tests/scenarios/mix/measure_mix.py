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
# from the first full pass on. Its rises are folded over one beat; the strongest rise should sit on
# the beat (phase 0). The envelope's autocorrelation gives the tempo heard.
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
rise = [max(0.0, env[k] - env[k - 1]) for k in range(1, len(env))]
beat_ms = 60000.0 / BPM
folded = [0.0] * int(round(beat_ms))
for k, r in enumerate(rise):
    folded[int((k + 1) % beat_ms) % len(folded)] += r
peak = max(range(len(folded)), key=lambda i: folded[i])
phase_ms = min(peak, len(folded) - peak)
contrast = folded[peak] / (sum(folded) / len(folded))
def corr(lag):
    return sum(env[k] * env[k + lag] for k in range(0, len(env) - lag, 2))
lags = range(int(beat_ms * 0.6), int(beat_ms * 1.6))
best = max(lags, key=corr)
print(f"{theme}: passes with 7 performers={len(full)} same-sample={starts_alike} " +
      " ".join(f"{k}={v}" for k, v in wanted.items()) +
      f" strongest-rise-phase={phase_ms} ms from the beat (contrast {contrast:.1f}x) tempo-heard={60000.0 / best:.1f} BPM (grid {BPM})")
