#!/usr/bin/env bash
# Starts the game in a window. Without a display it plays a short scripted demonstration through the
# simulator instead (the loading scene, a theme, four performers, a mute and a solo) and leaves the
# mix as a WAV and a few frames as PNG pictures in one folder.
set -euo pipefail
bin=$1
shift || true
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$bin" "$@"
fi
out=${PLAY_DEMO_DIR:-build/play-demo}
rm -rf "$out"
mkdir -p "$out"
echo "No display found: playing the scripted demonstration headless."
"$bin" sim --script "$(dirname "$0")/play_demo.json" --trace "$out/trace.jsonl" --wav "$out/mix.wav" \
  --shots "$out" --data-dir "$out/data" "$@"
echo "The demonstration is in $out/:"
echo "  mix.wav         the mix as it played (about 27 seconds)"
for shot in "$out"/*.png; do echo "  $(basename "$shot")"; done
echo "To play for real, run 'make play' where there is a display (or set DISPLAY, e.g. under Xvfb)."
