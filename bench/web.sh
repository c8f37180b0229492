#!/usr/bin/env bash
# The browser build (build/web) in Debian's headless Chromium, against its goals: what a first visit
# downloads (compressed, as sent; goal at most 15 MB), the time from opening the page to its first
# frame, and the CPU a frame with seven performers on the stage, in Chromium and in the native program
# (a window under Xvfb) in the same run (goal: the browser at most twice the native). Each figure comes
# from a run that reached the state it is named after; a failed run fails the bench.
#   bench/web.sh [BUILD]      (the native program's build; default build/release)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build/release}
site="$here/../build/web"
program=${MIXSTAGE_BIN:-$(cd "$build" && pwd)/src/app/mixstage}
[ -f "$site/index.html" ] || { echo "SKIP: no web build in build/web (make web)"; exit 77; }
[ -d "$here/../tests/web/node_modules/puppeteer-core" ] || { echo "SKIP: no browser driver (tools/bootstrap-web.sh)"; exit 77; }
command -v chromium > /dev/null || { echo "SKIP: no chromium (tools/bootstrap-web.sh)"; exit 77; }

XVFB_FIRST=${XVFB_FIRST:-231}
XVFB_LAST=${XVFB_LAST:-250}
bin=$program
# shellcheck source=../tests/window/xvfb.sh
source "$here/../tests/window/xvfb.sh"

MIXSTAGE_SERVE_QUIET=1 python3 "$here/../tools/web/serve.py" --port 0 --root "$site" > "$work/serve.log" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null; cleanup' EXIT
url=""
for _ in $(seq 100); do
  url=$(sed -n 's/^MixStage: serving .* at \(http:[^ ]*\)$/\1/p' "$work/serve.log")
  [ -n "$url" ] && break
  sleep 0.1
done
[ -n "$url" ] || fail "the page's server did not start: $(cat "$work/serve.log")"

node "$here/web/measure.js" "$url" download "$work/download.json" > /dev/null
node "$here/web/measure.js" "$url" cpu "$work/cpu.json" > /dev/null

# The native program: the same seven drags, at the same window pixels (its window is the page's
# 540 x 960), with the real pointer.
drag() {
  local x0=$1 y0=$2 x1=$3 y1=$4
  xdotool mousemove --window "$window" "$x0" "$y0"
  sleep 0.15
  xdotool mousedown 1
  for step in 1 2 3 4 5 6 7 8; do
    xdotool mousemove --window "$window" $((x0 + (x1 - x0) * step / 8)) $((y0 + (y1 - y0) * step / 8))
    sleep 0.04
  done
  sleep 0.15
  xdotool mouseup 1
  sleep 0.4
}
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
start_program --set Stage.Theme=Theme1 --set AdsManager.isDebug=true --set SecondaryAdsManager.isDebug=true
while read -r x0 y0 x1 y1; do drag "$x0" "$y0" "$x1" "$y1"; done < <(python3 -c '
import json, sys
for p in json.load(open(sys.argv[1]))["points"]:
    # The pointer stays inside the window; the carried icon still lands on the slot.
    print(*(max(0, round(v)) for v in (p["from"]["x"], p["from"]["y"], p["to"]["x"], p["to"]["y"])))' "$work/cpu.json")
sleep 1
hz=$(getconf CLK_TCK)
t0=$(ticks "$app_pid")
sleep 5
t1=$(ticks "$app_pid")
# Ends the run as a quit (SIGTERM), with its snapshot of the state just measured.
finish_program

# The native run reached the browser's state: each slot shows the same performer in its snapshot.
python3 - "$work/out.png" "$work/cpu.json" "$work/download.json" "$((t1 - t0))" "$hz" <<'PY'
import json, struct, sys, zlib

def read_png(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    at, idat, w, h, kind = 8, b"", 0, 0, 0
    while at < len(data):
        n, tag = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + n]
        if tag == b"IHDR":
            w, h, depth, kind, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and interlace == 0 and kind in (2, 6), "an unexpected PNG layout"
        elif tag == b"IDAT":
            idat += body
        at += 12 + n
    bpp = 4 if kind == 6 else 3
    raw, stride = zlib.decompress(idat), w * bpp
    rows, prev = [], bytearray(stride)
    for y in range(h):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return w, h, bpp, rows

def mean(png, x, y, size=16):
    w, h, bpp, rows = png
    sums, n = [0, 0, 0], 0
    for yy in range(int(y - size / 2), int(y + size / 2)):
        for xx in range(int(x - size / 2), int(x + size / 2)):
            if 0 <= xx < w and 0 <= yy < h:
                for k in range(3): sums[k] += rows[yy][xx * bpp + k]
                n += 1
    return [s / max(n, 1) for s in sums]

shot, cpu, download = read_png(sys.argv[1]), json.load(open(sys.argv[2])), json.load(open(sys.argv[3]))
ticks, hz = int(sys.argv[4]), int(sys.argv[5])
for slot, (p, browser) in enumerate(zip(cpu["points"], cpu["colours"])):
    native = mean(shot, p["performer"]["x"], p["performer"]["y"] - 35, 48)
    far = sum((a - b) ** 2 for a, b in zip(native, browser)) ** 0.5
    if far > 60:
        sys.exit(f"FAIL: the native program's slot {slot} does not show the browser's performer "
                 f"(colour {[round(v) for v in native]} against {[round(v) for v in browser]})")
native_ms = ticks / hz * 1000 / (5 * 60)  # the native program draws 60 frames a second
mb = download["transferred_bytes"] / 1e6
print("Browser build in headless Chromium (no GPU: the page draws with SDL's software renderer), served from this machine:")
print(f"  download of a first visit  {mb:7.2f} MB compressed in {download['requests']} requests (goal <= 15 MB)"
      + ("" if mb <= 15 else "  ** over the goal **"))
print(f"  page opened to first frame {download['first_frame_ms']:7.0f} ms (loading scene); "
      f"{cpu['first_stage_frame_ms']:.0f} ms to the stage opened directly")
ratio = cpu["cpu_ms_per_frame"] / native_ms if native_ms > 0 else float("inf")
print(f"  seven performers           {cpu['cpu_ms_per_frame']:7.2f} ms CPU a frame (all of Chromium's processes, "
      f"{cpu['frames'] / cpu['seconds']:.0f} fps; {cpu['inside_frames_ms']:.2f} ms inside the game's frames)")
print(f"  native, same run           {native_ms:7.2f} ms CPU a frame (window under Xvfb, 60 fps)")
print(f"  browser / native           {ratio:7.2f} (goal <= 2)" + ("" if ratio <= 2 else "  ** over the goal **"))
PY
