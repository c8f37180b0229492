#!/usr/bin/env bash
# Starts the program; says so and runs headless when there is no display.
set -euo pipefail
bin=$1
shift || true
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: running MixStage headless (set DISPLAY to open a window)."
  exec "$bin" --headless "$@"
fi
exec "$bin" "$@"
